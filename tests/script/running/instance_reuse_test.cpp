// Ended instances are reused for later ones: nothing of an ended instance
// may show through in the instance that takes its place.
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

TEST(InstanceReuse, ANewInstanceSeesNoLocalsOfAnEndedOne) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 甲(); x = 5; y = \"长长的一段文字，比短文字的缓冲区更长\"; 脚本结束;"
                      "脚本开始 乙(); 记录(x, y); x = 1; 脚本结束;"),
            2);
  EXPECT_EQ(f.Start("甲"), kScriptEnded);
  EXPECT_EQ(f.Start("乙"), kScriptEnded);
  EXPECT_EQ(f.Start("乙"), kScriptEnded);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"x,y", "x,y"}));
}

TEST(InstanceReuse, NestedCallsEachGetTheirOwnLocalsAndResults) {
  ScriptFixture f;
  // Each level keeps its own n across the call below it; the records come
  // from the innermost level outwards.
  ASSERT_EQ(f.Compile("脚本开始 降(n); 如果 (n > 0) { m = n - 1; r = 降(m); 记录(n, r); } 传出 n; 脚本结束;"
                      "脚本开始 跑(); 降(3); 降(2); 脚本结束;"),
            2);
  EXPECT_EQ(f.Start("跑"), kScriptEnded);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"1,0", "2,1", "3,2", "1,0", "2,1"}));
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 0u);
}

TEST(InstanceReuse, AWaitingInstanceIsNotTakenForANewOne) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 等(k); 等待(1); 记录(k); 脚本结束; 脚本开始 快(k); 记录(k); 脚本结束;"), 2);
  EXPECT_EQ(f.Start("快", "a"), kScriptEnded);
  EXPECT_EQ(f.Start("等", "b"), kScriptSuspended);
  EXPECT_EQ(f.Start("快", "c"), kScriptEnded);
  EXPECT_EQ(f.Start("等", "d"), kScriptSuspended);
  f.Pump();
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"a", "c", "b", "d"}));
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 0u);
}

}  // namespace
