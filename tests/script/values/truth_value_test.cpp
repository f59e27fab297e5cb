// A comparison's result knows what its text "TRUE" or "FALSE" reads as
// without reading it; what it knows must match a text value of the same
// words, and must be dropped when the text changes.
#include <gtest/gtest.h>

#include "script/script_value.h"

namespace {

TEST(TruthValue, ReadsAsTheSameWordsInAText) {
  for (bool truth : {true, false}) {
    ScriptValue made = ScriptValue::FromBool(truth, 7);
    ScriptValue text = ScriptValue::Text(truth ? "TRUE" : "FALSE");
    EXPECT_EQ(made.Text(), text.Text());
    EXPECT_EQ(made.Type(), ScriptValue::kBoolean);
    EXPECT_EQ(made.Flag(), 7);
    EXPECT_EQ(made.AsBool(), text.AsBool());
    EXPECT_EQ(made.AsInt(), text.AsInt());
    EXPECT_EQ(made.AsDouble(), text.AsDouble());
    EXPECT_EQ(made.DetectedType(), text.DetectedType());
  }
  ScriptValue changed = ScriptValue::FromBool(false);
  changed.Assign("7");
  EXPECT_EQ(changed.AsBool(), 7);
  EXPECT_EQ(changed.DetectedType(), ScriptValue::kInteger);
  ScriptValue integer = ScriptValue::FromInt(3);
  integer.SetBool(true);
  EXPECT_EQ(integer.Text(), "TRUE");
  EXPECT_EQ(integer.AsBool(), 1);
}

}  // namespace
