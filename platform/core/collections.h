// The MFC collection shapes the program's classes are written against:
// growable arrays, hashed maps with POSITION iteration, and linked lists.
// Indices out of range are programming errors and throw std::out_of_range
// rather than touching memory they do not own.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/cstring.h"

// An opaque iteration cursor, as MFC's; null means "no more".
using POSITION = struct MjPosition__*;

// Keeps its elements in a std::vector but takes int indices as MFC does. GetAt, ElementAt, SetAt
// and both operators check the index on each access; GetData and the iterators do not, and what
// they return goes stale once the vector reallocates.
template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;

  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return items_.empty(); }
  // A negative size counts as 0. Growing fills the new slots with value-initialised elements, and
  // shrinking keeps the capacity until FreeExtra.
  void SetSize(int new_size, int grow_by = -1) {
    (void)grow_by;
    items_.resize(static_cast<size_t>(std::max(new_size, 0)));
  }
  void FreeExtra() { items_.shrink_to_fit(); }
  void RemoveAll() { items_.clear(); }

  const TYPE& GetAt(int i) const { return items_.at(Index(i)); }
  TYPE& GetAt(int i) { return items_.at(Index(i)); }
  TYPE& ElementAt(int i) { return items_.at(Index(i)); }
  void SetAt(int i, ARG_TYPE value) { items_.at(Index(i)) = value; }
  const TYPE& operator[](int i) const { return GetAt(i); }
  TYPE& operator[](int i) { return GetAt(i); }
  TYPE* GetData() { return items_.data(); }
  const TYPE* GetData() const { return items_.data(); }

  // Writing past the end first fills the gap: with 2 elements, SetAtGrow(5, v) resizes to 6,
  // leaves slots 2 to 4 value-initialised and stores v in slot 5.
  void SetAtGrow(int i, ARG_TYPE value) {
    if (i < 0) throw std::out_of_range("CArray::SetAtGrow");
    if (i >= GetSize()) items_.resize(static_cast<size_t>(i) + 1);
    items_[static_cast<size_t>(i)] = value;
  }
  int Add(ARG_TYPE value) {
    items_.push_back(value);
    return GetUpperBound();
  }
  // The old size is the index of the first appended element, so it has to be read before the
  // insert.
  int Append(const CArray& other) {
    int first = GetSize();
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    return first;
  }
  void Copy(const CArray& other) { items_ = other.items_; }
  // An index past the end pads the array first: with 2 elements, InsertAt(4, v, 2) resizes to 4
  // and ends with 6. A count of zero or less inserts nothing, though the padding still happens.
  void InsertAt(int i, ARG_TYPE value, int count = 1) {
    if (i < 0) throw std::out_of_range("CArray::InsertAt");
    if (i > GetSize()) items_.resize(static_cast<size_t>(i));
    items_.insert(items_.begin() + i, static_cast<size_t>(std::max(count, 0)), value);
  }
  void RemoveAt(int i, int count = 1) {
    // The range must lie wholly inside the array, since vector::erase checks nothing itself. With
    // 5 elements, RemoveAt(3, 2) passes and RemoveAt(4, 2) throws.
    if (i < 0 || count < 0 || i + count > GetSize()) throw std::out_of_range("CArray::RemoveAt");
    items_.erase(items_.begin() + i, items_.begin() + i + count);
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  // Refuses negative indices before the cast to an unsigned type; the upper bound is left to the
  // vector's at().
  size_t Index(int i) const {
    if (i < 0) throw std::out_of_range("CArray index");
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> items_;
};

using CByteArray = CArray<BYTE, BYTE>;
using CWordArray = CArray<WORD, WORD>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CPtrArray = CArray<void*, void*>;
using CStringArray = CArray<CString, const char*>;

namespace mj_collections {
// Hashes the characters, so two strings with the same text land in the same bucket.
struct CStringHash {
  size_t operator()(const CString& s) const { return std::hash<std::string>()(s.str()); }
};
template <typename K>
using HashOf = std::conditional_t<std::is_same_v<K, CString>, CStringHash, std::hash<K>>;
}  // namespace mj_collections

// A hashed map. The block size and hash-table size MFC takes are accepted
// and ignored: the standard containers manage their own storage.
template <typename KEY, typename ARG_KEY, typename VALUE, typename ARG_VALUE>
class CMap {
 public:
  explicit CMap(int block_size = 10) { (void)block_size; }
  // index_ holds iterators into this object's own nodes_, so a memberwise copy would point into
  // the other map's list.
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  int GetCount() const { return static_cast<int>(nodes_.size()); }
  int GetSize() const { return GetCount(); }
  bool IsEmpty() const { return nodes_.empty(); }
  void InitHashTable(UINT size, BOOL = TRUE) { index_.reserve(size); }

  // On a miss `value` keeps what the caller had in it. KEY(key) builds a real key first, so a
  // const char* is looked up by its text and not its address.
  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    auto it = index_.find(KEY(key));
    if (it == index_.end()) return FALSE;
    value = it->second->second;
    return TRUE;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  // A missing key is added with a value-initialised value, so reading through this operator can
  // grow the map. The reference stays good until the key is removed, because list nodes do not
  // move when the index rehashes.
  VALUE& operator[](ARG_KEY key) {
    KEY k(key);
    auto it = index_.find(k);
    if (it != index_.end()) return it->second->second;
    // The node comes first because the index entry stores an iterator to it; k is copied here and
    // may be moved from only afterwards.
    nodes_.emplace_back(k, VALUE());
    index_.emplace(std::move(k), std::prev(nodes_.end()));
    return nodes_.back().second;
  }
  BOOL RemoveKey(ARG_KEY key) {
    auto it = index_.find(KEY(key));
    if (it == index_.end()) return FALSE;
    // The node goes before the index entry, since the iterator to it is read out of that entry.
    nodes_.erase(it->second);
    index_.erase(it);
    return TRUE;
  }
  void RemoveAll() {
    index_.clear();
    nodes_.clear();
  }

  // Iteration in insertion order. Removing the entry just returned by
  // GetNextAssoc is allowed, as callers do while emptying a map.
  POSITION GetStartPosition() const { return nodes_.empty() ? nullptr : Pos(nodes_.begin()); }
  // `pos` must not be null. The cursor is only the address of a node, so the key is looked up in
  // index_ to get an iterator that can step on. `pos` has already moved to the next entry when the
  // call returns, which is why the caller may then remove the returned one.
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    auto* node = reinterpret_cast<const Node*>(pos);
    key = node->first;
    value = node->second;
    auto it = std::next(index_.at(node->first));
    pos = it == nodes_.end() ? nullptr : Pos(it);
  }

 private:
  using Node = std::pair<KEY, VALUE>;
  using NodeList = std::list<Node>;
  // The address serves as a cursor because a list element stays in place until it is erased.
  static POSITION Pos(typename NodeList::const_iterator it) {
    return reinterpret_cast<POSITION>(const_cast<Node*>(&*it));
  }
  // Owns the entries in the order their keys were first added; setting an existing key again does
  // not move it. Each node has exactly one entry in index_, so both must change together.
  NodeList nodes_;
  std::unordered_map<KEY, typename NodeList::iterator, mj_collections::HashOf<KEY>> index_;
};

using CMapStringToPtr = CMap<CString, const char*, void*, void*>;
using CMapStringToString = CMap<CString, const char*, CString, const char*>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;

// A doubly linked list whose POSITION stays valid until its element is removed.
template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CList {
 public:
  explicit CList(int block_size = 10) { (void)block_size; }
  // The list owns its nodes through raw pointers, so a memberwise copy would delete them twice.
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() { RemoveAll(); }

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  TYPE& GetHead() { return Checked(head_)->value; }
  TYPE& GetTail() { return Checked(tail_)->value; }
  // On an empty list the null head gives a null position, which InsertBefore takes as the front;
  // AddTail relies on InsertAfter in the same way.
  POSITION AddHead(ARG_TYPE value) { return InsertBefore(Pos(head_), value); }
  POSITION AddTail(ARG_TYPE value) { return InsertAfter(Pos(tail_), value); }
  TYPE RemoveHead() {
    // The value is copied out first because Unlink deletes the node. An empty list throws here.
    TYPE v = Checked(head_)->value;
    Unlink(head_);
    return v;
  }
  TYPE RemoveTail() {
    TYPE v = Checked(tail_)->value;
    Unlink(tail_);
    return v;
  }
  void RemoveAll() {
    while (head_) Unlink(head_);
  }

  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  // Returns the element at `pos` and moves `pos` to the one after it, or to null after the last. A
  // null `pos` throws, so loops test it before each call.
  TYPE& GetNext(POSITION& pos) {
    Node* n = Checked(NodeOf(pos));
    pos = Pos(n->next);
    return n->value;
  }
  TYPE& GetPrev(POSITION& pos) {
    Node* n = Checked(NodeOf(pos));
    pos = Pos(n->prev);
    return n->value;
  }
  TYPE& GetAt(POSITION pos) { return Checked(NodeOf(pos))->value; }
  void SetAt(POSITION pos, ARG_TYPE value) { Checked(NodeOf(pos))->value = value; }
  // The position is dead afterwards; a loop that removes must fetch the next position first.
  void RemoveAt(POSITION pos) { Unlink(Checked(NodeOf(pos))); }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
    Node* at = NodeOf(pos);
    Node* n = new Node{value, nullptr, nullptr};
    // For a list A, B, inserting before B links the node between A and B; with a null position it
    // goes between nothing and the old head.
    Link(n, at ? at->prev : nullptr, at ? at : head_);
    return Pos(n);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
    Node* at = NodeOf(pos);
    Node* n = new Node{value, nullptr, nullptr};
    Link(n, at ? at : tail_, at ? at->next : nullptr);
    return Pos(n);
  }
  // The search begins after `start_after`, so passing the last match back finds the next
  // duplicate.
  POSITION Find(ARG_TYPE value, POSITION start_after = nullptr) const {
    for (Node* n = start_after ? NodeOf(start_after)->next : head_; n; n = n->next) {
      if (n->value == value) return Pos(n);
    }
    return nullptr;
  }
  // Counts from 0 by walking from the head; a negative index or one past the end gives null.
  POSITION FindIndex(int index) const {
    if (index < 0) return nullptr;
    Node* n = head_;
    while (n && index-- > 0) n = n->next;
    return Pos(n);
  }

 private:
  struct Node {
    TYPE value;
    Node* prev;
    Node* next;
  };
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* NodeOf(POSITION p) { return reinterpret_cast<Node*>(p); }
  static Node* Checked(Node* n) {
    if (!n) throw std::out_of_range("CList: no element");
    return n;
  }
  // Links n between prev and next (either may be null at the ends).
  void Link(Node* n, Node* prev, Node* next) {
    // With no prev the node becomes the head, and with no next the tail; in an empty list it
    // becomes both.
    n->prev = prev;
    n->next = next;
    (prev ? prev->next : head_) = n;
    (next ? next->prev : tail_) = n;
    ++count_;
  }
  // Repairs both neighbours, or head_ and tail_ at the ends, before freeing the node. RemoveAll
  // depends on head_ advancing here to finish.
  void Unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    --count_;
    delete n;
  }
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};

using CPtrList = CList<void*, void*>;
using CStringList = CList<CString, const char*>;
