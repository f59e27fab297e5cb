/*
 * Checks script values, each a text carrying a type code and a flag, through their operators,
 * number reading, type detection, quote-aware search and builders. The cases spell the type codes
 * as numbers: 5 is text, 10 integer, 20 boolean, 30 decimal and 40 unsigned. No state passes
 * between the tests, so each can be run alone.
 */
#include <gtest/gtest.h>

#include <climits>

#include "script/script_value.h"

namespace {

ScriptValue V(const char* text, uint8_t type) { return ScriptValue(text, type); }

// One row of the operator table. The function pointer lets all four arithmetic operators share one
// loop, and `text` and `type` are what the result must hold.
struct OperatorCase {
  const char* name;
  ScriptValue (*op)(const ScriptValue&, const ScriptValue&);
  ScriptValue left;
  ScriptValue right;
  const char* text;
  uint8_t type;
};

// The right operand is read as the left one's type, so swapping operands changes the answer. A
// boolean or unsigned left side calculates as an integer: "TRUE" read as an integer is 0, hence
// TRUE + 2 gives "2".
TEST(ScriptValueOperators, TheLeftOperandsTypeDecides) {
  const OperatorCase cases[] = {
      {"int + text", Add, V("3", 10), V("abc", 5), "3", 10},
      {"text + int", Add, V("abc", 5), V("3", 10), "abc3", 5},
      {"decimal + int", Add, V("1.5", 30), V("2", 10), "3.500000", 30},
      {"bool + int is integer", Add, V("TRUE", 20), V("2", 10), "2", 10},
      {"unsigned * int is integer", Multiply, V("6", 40), V("7", 10), "42", 10},
      {"int wraps", Add, V("2147483647", 10), V("1", 10), "-2147483648", 10},
      {"text * text joins", Multiply, V("ab", 5), V("cd", 5), "abcd", 5},
      {"text - found part", Subtract, V("hello world", 5), V("world", 5), "world", 5},
      {"text - empty", Subtract, V("hello", 5), V("", 5), "", 5},
      {"text / found part", Divide, V("a,b", 5), V(",", 5), ",", 5},
      {"int / truncates", Divide, V("-7", 10), V("2", 10), "-3", 10},
      {"decimal / 0 is IEEE", Divide, V("1.0", 30), V("0", 10), "inf", 30},
      {"int / 0 gives 0, never traps", Divide, V("7", 10), V("0", 10), "0", 10},
      {"INT_MIN / -1 gives 0, never traps", Divide, V("-2147483648", 10), V("-1", 10), "0", 10},
  };
  for (const auto& c : cases) {
    ScriptValue r = c.op(c.left, c.right);
    EXPECT_EQ(r.Text(), c.text) << c.name;
    EXPECT_EQ(r.Type(), c.type) << c.name;
    // A computed result carries flag 0, unlike the copied left value in the next test.
    EXPECT_EQ(r.Flag(), 0) << c.name;
  }
}

TEST(ScriptValueOperators, TextSubtractionWithoutMatchCopiesTheLeftValue) {
  ScriptValue left("hello", 40, 7);
  // Flag 7 is the proof of a copy here, since a newly built result would have flag 0.
  left.SetType(5, 7);
  ScriptValue r = Subtract(left, V("xyz", 5));
  EXPECT_EQ(r.Text(), "hello");
  EXPECT_EQ(r.Type(), 5);
  EXPECT_EQ(r.Flag(), 7);
}

TEST(ScriptValueOperators, Comparisons) {
  // An integer on the left compares 10 with 10, while a text on the left compares characters,
  // where "1" and "0" already differ.
  EXPECT_TRUE(Equals(V("10", 10), V("010", 5)));
  EXPECT_FALSE(Equals(V("10", 5), V("010", 5)));
  // As texts "9" sorts after "10" because '9' is greater than '1'; as integers 9 is less.
  EXPECT_FALSE(Less(V("9", 5), V("10", 5)));
  EXPECT_TRUE(Less(V("9", 10), V("10", 5)));
  // Text order is unsigned bytes: a GBK character sorts after ASCII.
  EXPECT_TRUE(Less(V("z", 5), V("中", 5)));
  EXPECT_TRUE(GreaterOrEqual(V("1.5", 30), V("1.5", 5)));
  EXPECT_TRUE(NotEquals(V("1.5", 30), V("1.25", 5)));
  EXPECT_TRUE(GreaterThanDouble(V("1.01", 5), 1.0));
  EXPECT_FALSE(GreaterThanDouble(V("1", 10), 1.0));
}

TEST(ScriptValueReading, AtoiAtofAndBool) {
  EXPECT_EQ(V("  -42abc", 5).AsInt(), -42);
  EXPECT_EQ(V("abc", 5).AsInt(), 0);
  EXPECT_DOUBLE_EQ(V("1.2.3", 5).AsDouble(), 1.2);
  // Just the upper-case word counts as true. Other text is read as a number, so "2" gives 2 and
  // not 1.
  EXPECT_EQ(V("true", 5).AsBool(), 0);
  EXPECT_EQ(V("TRUE", 5).AsBool(), 1);
  EXPECT_EQ(V("FALSE", 5).AsBool(), 0);
  EXPECT_EQ(V("2", 5).AsBool(), 2);
}

TEST(ScriptValueReading, DetectType) {
  // Detection is stricter than reading: " 1" is text here although AsInt skips leading blanks. An
  // empty text or a lone sign still counts as integer.
  const std::pair<const char*, uint8_t> cases[] = {
      {"", 10},   {"-", 10},    {"+7", 10}, {"42", 10}, {".", 30},  {"1.2.3", 30},
      {"-0.5", 30}, {"5-", 5}, {"1e5", 5}, {" 1", 5},  {"12中", 5},
  };
  for (const auto& [text, type] : cases) {
    ScriptValue v(text, 0);
    v.DetectType();
    EXPECT_EQ(v.Type(), type) << "'" << text << "'";
  }
}

TEST(ScriptValueReading, FindOutsideQuotes) {
  ScriptValue quoted("a\"b;c\";d", 5);
  // The ';' at index 3 lies between the quotes and is passed over; the one at 6 is found. Without
  // a match the answer is the length.
  EXPECT_EQ(quoted.FindOutsideQuotes(';', 0), 6u);
  EXPECT_EQ(V("abc", 5).FindOutsideQuotes(';', 0), 3u);
}

TEST(ScriptValueBuilding, BuildersAndAppends) {
  EXPECT_EQ(ScriptValue::FromInt(-5).Text(), "-5");
  EXPECT_EQ(ScriptValue::FromInt(-5).Type(), 10);
  EXPECT_EQ(ScriptValue::FromBool(false).Text(), "FALSE");
  EXPECT_EQ(ScriptValue::FromBool(false).Type(), 20);
  EXPECT_EQ(ScriptValue::FromUnsigned(4000000000u).Text(), "4000000000");
  EXPECT_EQ(ScriptValue::FromDouble(1.5, 3).Flag(), 3);

  ScriptValue text("n=", 5);
  // Append takes over the type and flag of the appended value, even though "n=7" is no integer.
  text.Append(ScriptValue::FromInt(7, 9));
  EXPECT_EQ(text.Text(), "n=7");
  EXPECT_EQ(text.Type(), 10);
  EXPECT_EQ(text.Flag(), 9);

  ScriptValue kept("x", 30, 4);
  // A null pointer empties the text but leaves the type alone, whereas AssignCString resets the
  // type to text and keeps the flag.
  kept.Assign(nullptr);
  EXPECT_EQ(kept.Text(), "");
  EXPECT_EQ(kept.Type(), 30);
  kept.AssignCString("y");
  EXPECT_EQ(kept.Type(), 5);
  EXPECT_EQ(kept.Flag(), 4);
  kept.AppendDouble(0.5);
  EXPECT_EQ(kept.Text(), "y0.500000");
  EXPECT_EQ(ScriptValue::Concat("a", ScriptValue("b", 10, 2)).Type(), 5);
}

}  // namespace
