/*
 * Exercises the array, map and list classes on small contents, where each step builds on what the
 * one before left. The stress is on growth past the end, refused indexes, and positions that must
 * stay usable while entries are removed.
 */
#include "platform/core/collections.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

TEST(Collections, ArrayGrowsInsertsAndRemoves) {
  CDWordArray a;
  a.Add(1);
  a.Add(2);
  // Index 4 lies past the two items, so the size becomes 5 and the skipped slot 3 reads as zero.
  a.SetAtGrow(4, 5);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[3], 0u);
  // Inserts two copies of 9 at index 1, which moves the 2 from index 1 to index 3.
  a.InsertAt(1, 9, 2);
  EXPECT_EQ(a.GetSize(), 7);
  EXPECT_EQ(a[1], 9u);
  EXPECT_EQ(a[3], 2u);
  a.RemoveAt(1, 2);
  EXPECT_EQ(a[1], 2u);
  EXPECT_THROW(a.RemoveAt(4, 5), std::out_of_range);
  EXPECT_THROW(a.GetAt(-1), std::out_of_range);
  CStringArray s;
  s.Add("x");
  EXPECT_EQ(s[0], "x");
}

TEST(Collections, MapLooksUpIteratesAndRemovesWhileIterating) {
  CMapStringToPtr map(16);
  int values[3] = {};
  map.SetAt("a", &values[0]);
  map.SetAt("b", &values[1]);
  map["c"] = &values[2];
  map.SetAt("a", &values[1]);
  EXPECT_EQ(map.GetCount(), 3);
  void* found = nullptr;
  ASSERT_TRUE(map.Lookup("a", found));
  EXPECT_EQ(found, &values[1]);
  EXPECT_FALSE(map.Lookup("A", found));

  std::set<std::string> seen;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString key;
    void* value;
    map.GetNextAssoc(pos, key, value);
    seen.insert(key.str());
    // GetNextAssoc has already moved pos on, so removing the entry it just returned does not upset
    // the walk.
    map.RemoveKey(key);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(map.IsEmpty());
}

TEST(Collections, ListPositionsSurviveOtherRemovals) {
  CList<int, int> list;
  POSITION two = list.AddTail(2);
  list.AddHead(1);
  list.AddTail(4);
  list.InsertAfter(two, 3);
  list.InsertBefore(list.GetHeadPosition(), 0);
  std::vector<int> got;
  for (POSITION p = list.GetHeadPosition(); p;) got.push_back(list.GetNext(p));
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
  list.RemoveAt(list.Find(1));
  EXPECT_EQ(list.GetAt(two), 2);
  EXPECT_EQ(list.RemoveHead(), 0);
  EXPECT_EQ(list.RemoveTail(), 4);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.FindIndex(1), list.GetTailPosition());
  list.RemoveAll();
  EXPECT_THROW(list.GetHead(), std::out_of_range);
}
