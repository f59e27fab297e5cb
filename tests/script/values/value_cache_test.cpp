// A value keeps the numbers and the type its text reads as; every change of
// the text must forget them, and an integer result's text appears on first
// read.
#include <gtest/gtest.h>

#include "script/script_value.h"

namespace {

TEST(ValueCache, AChangedTextIsReadAgain) {
  ScriptValue v = ScriptValue::Text("12");
  EXPECT_EQ(v.AsInt(), 12);
  EXPECT_EQ(v.DetectedType(), ScriptValue::kInteger);
  v.AppendCString(".5");
  EXPECT_EQ(v.AsInt(), 12);
  EXPECT_DOUBLE_EQ(v.AsDouble(), 12.5);
  EXPECT_EQ(v.DetectedType(), ScriptValue::kDecimal);
  v.AssignText("x7");
  EXPECT_EQ(v.AsInt(), 0);
  EXPECT_EQ(v.DetectedType(), ScriptValue::kText);
  v.Assign("-3");
  EXPECT_EQ(v.AsInt(), -3);
  v.AppendInt(4);
  EXPECT_EQ(v.AsInt(), -34);
}

TEST(ValueCache, AnIntegerResultWritesItsTextWhenRead) {
  ScriptValue v = ScriptValue::FromInt(-2147483647 - 1);
  ScriptValue copy = v;
  EXPECT_EQ(copy.AsBool(), -2147483647 - 1);
  EXPECT_EQ(copy.Length(), 11u);
  EXPECT_EQ(v.Text(), "-2147483648");
  v.AppendCString("0");
  EXPECT_EQ(v.Text(), "-21474836480");
  EXPECT_EQ(v.Type(), ScriptValue::kText);
  ScriptValue joined = ScriptValue::Concat("n=", ScriptValue::FromInt(7));
  EXPECT_EQ(joined.Text(), "n=7");
  EXPECT_TRUE(ScriptValue::FromInt(0).EqualsText("0"));
  EXPECT_EQ(ScriptValue::FromInt(5).DetectedType(), ScriptValue::kInteger);
}

}  // namespace
