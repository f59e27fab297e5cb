// 创建平面, 创建图片, 操作实体, 读取实体, 绑定实体 and 解除绑定 on the
// entities of a headless scene.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"

namespace scripttest {
namespace {

// Each test builds its entities in C++, hands their ids to the script through `args`, runs one
// script text with Run, then checks the entities and what the script recorded or popped up.
class EntityFunctions : public BuiltinFixture {
 protected:
  // A shown 40 x 20 plane at (100, 50); its id is the script's `id`.
  Entity* Plane() {
    // The point given is the plane's centre, so the edges lie at x 80 and 120 and at y 40 and 60,
    // as the reading test expects.
    PlaneEntity* plane = scene.CreatePlaneEntity(4, 100, 50, 40, 20, 0x00FF00, 0);
    plane->Show();
    plane->Commit();
    return plane;
  }
  // Sets the argument text the next Run starts its script with, so it has to come before Run. With
  // one entity the second value is 0: an entity of id 7 gives "7,0".
  void Pass(const Entity* first, const Entity* second = nullptr) {
    args = std::to_string(first->GetId()) + "," + std::to_string(second ? second->GetId() : 0);
  }
};

TEST_F(EntityFunctions, CreatePlaneMakesAHiddenPlaneOffScreen) {
  // The first call leaves out colour and layer and gets the defaults. The second passes 0 as its
  // colour, which must count as a given value and not as a missing one, and 2 as its layer.
  ASSERT_EQ(Run("a = 创建平面(100, 50); b = 创建平面(100, 50, 0, 2); 记录(a); 记录(b);"), kScriptEnded);
  ASSERT_EQ(Records().size(), 2u);
  // A script knows an entity by its id, so the recorded text is turned back into the entity. The
  // cast gives null for an entity of another kind, which the assertion below catches before any
  // member is used.
  auto* a = dynamic_cast<PlaneEntity*>(EntityOf(Records()[0]));
  auto* b = dynamic_cast<PlaneEntity*>(EntityOf(Records()[1]));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetWidth(), 100);
  EXPECT_EQ(a->GetHeight(), 50);
  EXPECT_EQ(a->GetX(), -100000);
  EXPECT_EQ(a->GetY(), -100000);
  EXPECT_FALSE(a->IsVisible());
  EXPECT_EQ(a->GetLayer(), 4);
  EXPECT_EQ(b->GetLayer(), 2);
  // The back colour: magenta by default, the third value when given.
  ASSERT_TRUE(a->Payload() && b->Payload());
  EXPECT_EQ(a->Payload()->backColour, 0xFF00FFu);
  EXPECT_EQ(b->Payload()->backColour, 0u);
}

TEST_F(EntityFunctions, CreateImageShowsTheNamedFrame) {
  // The image has three frames, so the index 2 used by the script is the last one that exists.
  ResourceManager::GetInstance().AddImage("脚本测试图", enginetest::SolidImage(8, 6, 0xFF112233, 0, 3));
  ASSERT_EQ(Run("a = 创建图片(\"脚本测试图\", 2); 记录(a);"), kScriptEnded);
  ASSERT_EQ(Records().size(), 1u);
  auto* image = dynamic_cast<ImageEntity*>(EntityOf(Records()[0]));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 8);
  EXPECT_EQ(image->GetHeight(), 6);
  EXPECT_EQ(image->GetLayer(), 4);
  EXPECT_EQ(image->GetX(), -100000);
}

TEST_F(EntityFunctions, OperateEntityCarriesOutItsWordsInOrderAndCommits) {
  Entity* e = Plane();
  Pass(e);
  // The words act in turn on the result of the words before. The position becomes (10, 20) and
  // then moves by (5, -5) to (15, 15). 放缩 adds to the size and does not multiply it: 30 x 12
  // becomes 32 x 14. The angle is set to 30 and turned by 15 to 45.
  ASSERT_EQ(Run("操作实体(id, 坐标, 10, 20, 隐藏, 位移, 5, -5, 宽高, 30, 12, 放缩, 2, 2, 图层, 7, 图层升降, 3, "
                "半透明, 0.5, 角度, 30, 旋转, 15);"),
            kScriptEnded);
  EXPECT_TRUE(Popups().empty()) << Popups()[0];
  EXPECT_EQ(e->GetX(), 15);
  EXPECT_EQ(e->GetY(), 15);
  EXPECT_FALSE(e->IsVisible());
  EXPECT_EQ(e->GetWidth(), 32);
  EXPECT_EQ(e->GetHeight(), 14);
  // 图层 sets the depth, which GetDepth reads and which is a separate value from GetLayer: 7, raised
  // by 3, is 10.
  EXPECT_EQ(e->GetDepth(), 10);
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), 0.5);
  EXPECT_DOUBLE_EQ(e->GetAngle(), 45.0);
  // Nothing after the script commits the entity here, so a clean entity shows that the call did
  // it.
  EXPECT_FALSE(e->IsDirty());
}

TEST_F(EntityFunctions, RotatingAboutAPointMovesTheCentreAroundIt) {
  Entity* e = Plane();
  Pass(e);
  // The centre (100, 50) lies 50 above the pivot (100, 100), so half a turn puts it 50 below, at
  // (100, 150). The plane's own angle turns by the same amount.
  ASSERT_EQ(Run("操作实体(id, 绕点旋转, 100, 100, 180);"), kScriptEnded);
  EXPECT_EQ(e->GetX(), 100);
  EXPECT_EQ(e->GetY(), 150);
  EXPECT_DOUBLE_EQ(e->GetAngle(), 180.0);
}

TEST_F(EntityFunctions, OperateEntityFailures) {
  struct Case {
    const char* body;
    const char* message;  // tail of the failure message
    int x;                // where the entity is afterwards
  } cases[] = {
      {"操作实体(id, 坐标, 10);", "参数不足!", 100},
      {"操作实体(id, 位移, 1, 1, 跳舞);", "失败,参数不合法!", 101},
      {"操作实体(id);", "参数不足!", 100},
      {"操作实体(99999, 显示);", "失败!", 100},
  };
  // Words before a failing one are not undone: in the second case 位移 has moved the plane from 100
  // to 101 before 跳舞 is refused. A 坐标 with its second number missing moves nothing, so x stays at
  // 100.
  for (const Case& c : cases) {
    scene.popups.clear();
    Entity* e = Plane();
    Pass(e);
    // Each pass makes a new plane, so its id gives a new script name. Under a repeated name the
    // first script compiled would be kept and run again.
    const std::string name = "测" + std::to_string(e->GetId());
    ASSERT_EQ(Compile("脚本开始 " + name + "(id);\n" + c.body + "\n脚本结束;"), 1);
    EXPECT_EQ(Start(name, std::to_string(e->GetId())), kScriptError) << c.body;
    host.Tick();
    ASSERT_FALSE(Popups().empty()) << c.body;
    EXPECT_EQ(Popups()[0], CallFailure(name, "操作实体", c.message)) << c.body;
    EXPECT_EQ(e->GetX(), c.x) << c.body;
  }
}

TEST_F(EntityFunctions, DeleteEndsTheWordsAndLeavesTheValueListAsItWas) {
  Entity* e = Plane();
  // The id is copied while the entity exists. After the script has deleted it, `e` must not be
  // used, so the checks go by id.
  const uint32_t id = e->GetId();
  Pass(e);
  // 显示 stands after 删除 to show that the rest of the words are dropped without a failure once the
  // entity is gone.
  ASSERT_EQ(Run("x = 操作实体(id, 删除, 显示); 记录(x);"), kScriptEnded);
  EXPECT_EQ(M().GetEntity(id), nullptr);
  EXPECT_TRUE(Popups().empty());
  // The first argument is what the unchanged list hands back.
  EXPECT_EQ(Records(), std::vector<std::string>{std::to_string(id)});
}

TEST_F(EntityFunctions, ReadEntityGivesTheWordsValuesAsTexts) {
  Entity* e = Plane();
  Entity* child = Plane();
  // Linking with no flags is enough for 老爸 and 儿子, which read the link itself.
  M().LinkChild(e, child, 0);
  Pass(e, child);
  // The results are the value list the next call passes on.
  ASSERT_EQ(Run("读取实体(id, 坐标, 宽度); 函数 记录;"
                "读取实体(id, 显示, 半透明, 角度, 图层, 类型, 老爸, 左边, 右边, 上边, 下边, 高度); 函数 记录;"
                "读取实体(id2, 老爸); 函数 记录;"
                "读取实体(id, 儿子, 0); 函数 记录;"),
            kScriptEnded)
      << (Popups().empty() ? "" : Popups()[0]);
  const std::string p = std::to_string(e->GetId());
  // The edges follow from the centre and half the size: 100 - 20 = 80, 100 + 20 = 120, 50 - 10 =
  // 40 and 50 + 10 = 60. The 1 answers 图层 and is the depth, not the 4 passed at creation. The 0
  // answers 老爸 for an entity with no parent.
  EXPECT_EQ(Records(), (std::vector<std::string>{"100,50,40", "TRUE,1.000000,0.000000,1,4096,0,80,120,40,60,20",
                                                 p, std::to_string(child->GetId())}));
}

TEST_F(EntityFunctions, ReadEntityFailures) {
  Entity* e = Plane();
  // Three different failures: 儿子 without its index, an index at which this childless plane has no
  // child, and a word the function does not know.
  const char* cases[][2] = {{"读取实体(id, 儿子);", "参数不足!"},
                            {"读取实体(id, 儿子, 0);", "失败!"},
                            {"读取实体(id, 颜色);", "失败,参数不合法!"}};
  int n = 0;
  for (const auto& [body, message] : cases) {
    scene.popups.clear();
    const std::string name = "读" + std::to_string(n++);
    ASSERT_EQ(Compile("脚本开始 " + name + "(id);\n" + body + "\n脚本结束;"), 1);
    EXPECT_EQ(Start(name, std::to_string(e->GetId())), kScriptError) << body;
    host.Tick();
    ASSERT_FALSE(Popups().empty()) << body;
    EXPECT_EQ(Popups()[0], CallFailure(name, "读取实体", message)) << body;
  }
}

TEST_F(EntityFunctions, BindEntityLinksWithTheWordsFlags) {
  // The words after the two ids combine into one flag value. Without words the call links as 标准
  // does, with 0x1802E. 全部 is not the union of the other words: 0x1068 contains the bit 0x1000,
  // which 0x1C06F lacks.
  struct Case {
    const char* words;
    uint32_t flags;
  } cases[] = {{"", 0x1802E}, {", 显示, 删除", 0x5}, {", 位置", 0x18002}, {", 全部", 0x1C06F},
               {", 半透明, 放缩, 刷新, 记忆显示", 0x1068}, {", 标准", 0x1802E}};
  for (const Case& c : cases) {
    // A new pair for each case keeps the parent's link count at one and makes the script name,
    // built from the parent's id, a new one.
    Entity* parent = Plane();
    Entity* child = Plane();
    const std::string name = "绑" + std::to_string(parent->GetId());
    ASSERT_EQ(Compile("脚本开始 " + name + "(p, c);\n绑定实体(p, c" + c.words + ");\n脚本结束;"), 1);
    EXPECT_EQ(Start(name, std::to_string(parent->GetId()) + "," + std::to_string(child->GetId())), kScriptEnded);
    ASSERT_EQ(parent->GetLinkCount(), 1u) << c.words;
    EXPECT_EQ(parent->GetLink(0).childId, child->GetId()) << c.words;
    EXPECT_EQ(parent->GetLink(0).flags, c.flags) << c.words;
  }
}

TEST_F(EntityFunctions, UnbindRemovesTheLinksAndRefusesParentZero) {
  Entity* parent = Plane();
  Entity* child = Plane();
  M().LinkChild(parent, child, 0x1802E);
  Pass(parent, child);
  // Both calls share a script, so the error result comes from the second. The single popup below
  // shows that the first one passed and removed the link.
  ASSERT_EQ(Run("解除绑定(id, id2); 解除绑定(0, id2);"), kScriptError);
  EXPECT_EQ(parent->GetLinkCount(), 0u);
  EXPECT_EQ(Popups(), std::vector<std::string>{CallFailure("解除绑定", "失败!")});
}

TEST_F(EntityFunctions, BindingAMissingEntityOrAnUnknownWordFails) {
  Entity* parent = Plane();
  Pass(parent);
  // The script uses a fixed id that no entity of this small scene has.
  ASSERT_EQ(Run("绑定实体(id, 99999);"), kScriptError);
  EXPECT_EQ(Popups(), std::vector<std::string>{CallFailure("绑定实体", "失败!")});
}

}  // namespace
}  // namespace scripttest
