// Arguments and results move between instances without their joined text
// when that text would split back into the same items; every list must
// arrive exactly as the joined-and-split text would deliver it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_record.h"

namespace {

struct Item {
  std::string text;
  bool integer = false;  // an integer result whose text is not written yet
};

std::vector<ScriptValue> Values(const std::vector<Item>& items) {
  std::vector<ScriptValue> values;
  for (const Item& item : items) {
    values.push_back(item.integer ? ScriptValue::FromInt(std::stoi(item.text))
                                  : ScriptValue(item.text, ScriptValue::kDecimal, 3));
  }
  return values;
}

TEST(ValuePassing, ArrivesAsTheJoinedTextSplitAgain) {
  const std::vector<std::vector<Item>> lists = {
      {},
      {{"", false}},
      {{"1", true}, {"-20", true}},
      {{"a", false}, {"", false}},
      {{"", false}, {"b", false}},
      {{"a", false}, {"", false}, {"b", false}},
      {{"x,y", false}, {"7", true}},
      {{" lead", false}, {"trail ", false}},
      {{"q\"u,o\"te", false}, {"z", false}},
      {{"平胡", false}, {"\x81", false}, {"k", false}},
      {{"\x81,", false}, {"m", false}},
      {{"1.5", false}, {"2147483647", true}},
  };
  for (const auto& items : lists) {
    ScriptRecord expected;
    ScriptRecord joined_from;
    joined_from.values = Values(items);
    expected.values.push_back(ScriptValue::Text("kept"));
    expected.SetValuesFromText(joined_from.JoinValues());

    ScriptRecord actual;
    actual.values.push_back(ScriptValue::Text("kept"));
    std::vector<ScriptValue> from = Values(items);
    actual.TakeValues(from);

    EXPECT_TRUE(from.empty());
    ASSERT_EQ(actual.values.size(), expected.values.size()) << joined_from.JoinValues();
    for (size_t i = 0; i < expected.values.size(); ++i) {
      EXPECT_EQ(actual.values[i].Text(), expected.values[i].Text()) << joined_from.JoinValues() << " item " << i;
      EXPECT_EQ(actual.values[i].Type(), ScriptValue::kText);
      EXPECT_EQ(actual.values[i].Flag(), 0);
      EXPECT_EQ(actual.values[i].AsInt(), expected.values[i].AsInt());
      EXPECT_EQ(actual.values[i].DetectedType(), expected.values[i].DetectedType());
    }
  }
}

}  // namespace
