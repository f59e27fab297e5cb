// The resource files the program ships with read without a refusal and
// hold the dialogs and menus the program asks for.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/afx/resources.h"
#include "support/source_tree.h"

TEST(ShippedResources, EveryFileReadsAndTheProgramsIdsAreThere) {
  std::filesystem::path folder = ResourceFolder();
  ASSERT_TRUE(afx::LoadResourceFolder(folder.string()));
  for (int id : {132, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 274, 3001, 3002}) {
    EXPECT_NE(afx::FindDialogTemplate(id), nullptr) << id;
  }
  for (int id : {130, 131}) EXPECT_NE(afx::FindMenuTemplate(id), nullptr) << id;
  EXPECT_EQ(afx::FindDialogTemplate(145)->items.size(), 7u);
}
