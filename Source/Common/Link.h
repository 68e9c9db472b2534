#pragma once
// Link<T>: an intrusive doubly linked list. The caller owns the nodes; the list
// only links and unlinks them, so a node can move between lists without being
// copied. An unlinked node has null prev and next.
#include <cstdint>

#include "Common/Assert.h"

namespace Nivra {

template <typename T>
struct LinkNode {
  LinkNode() = default;
  explicit LinkNode(const T& value) : element(value) {}

  LinkNode* prev = nullptr;
  LinkNode* next = nullptr;
  T element{};
};

template <typename T>
class Link {
 public:
  using Node = LinkNode<T>;

  Link() = default;
  // Nodes belong to their owner; a list is not copied.
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  Node* Head() const { return mHead; }
  Node* Tail() const { return mTail; }
  int32_t Count() const { return mCount; }
  bool IsEmpty() const { return mCount == 0; }

  // True when node is linked into this list (head, tail or between two nodes).
  // Only a cheap test: a node of another list with neighbours also passes.
  bool IsLinked(const Node* node) const {
    return node != nullptr && (node == mHead || node->prev != nullptr);
  }

  // Links node after position; a null position puts it first. On an empty
  // list the node becomes the only one.
  void InsertAfter(Node* node, Node* position) {
    if (!NIVRA_CHECK(node != nullptr, "node != _null")) return;
    if (!NIVRA_CHECK(!IsLinked(node) && node->next == nullptr, "!IsLinked( node )")) return;
    if (position != nullptr && !NIVRA_CHECK(IsLinked(position), "IsLinked( position )")) return;
    Node* following = position ? position->next : mHead;
    node->prev = position;
    node->next = following;
    if (position) position->next = node; else mHead = node;
    if (following) following->prev = node; else mTail = node;
    ++mCount;
  }
  void Append(Node* node) { InsertAfter(node, mTail); }
  void Prepend(Node* node) { InsertAfter(node, nullptr); }

  // Unlinks node, fixing head and tail; the node is not freed.
  void Remove(Node* node) {
    if (!NIVRA_CHECK(node != nullptr, "node != _null")) return;
    if (!NIVRA_CHECK(IsLinked(node), "IsLinked( node )")) return;
    if (node->prev) node->prev->next = node->next; else mHead = node->next;
    if (node->next) node->next->prev = node->prev; else mTail = node->prev;
    node->prev = node->next = nullptr;
    --mCount;
  }

  // Unlinks every node (none is freed).
  void Clear() {
    while (mHead) Remove(mHead);
  }

 private:
  Node* mHead = nullptr;
  Node* mTail = nullptr;
  int32_t mCount = 0;
};

}  // namespace Nivra
