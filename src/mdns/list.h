// Singly linked lists of records that their callers own. A record links through its `next`, and a
// list is a pointer to its first record.
#pragma once

namespace mdns {

// For a range-based loop whose body leaves the current record in the list.
template <typename Node>
struct ListRange {
  struct Iterator {
    Node* node;

    Node& operator*() const { return *node; }
    void operator++() { node = node->next; }
    bool operator==(const Iterator&) const = default;
  };

  Iterator begin() const { return {first}; }
  Iterator end() const { return {nullptr}; }

  Node* first;
};

template <typename Node>
ListRange<Node> each(Node* first) {
  return {first};
}

template <typename Node>
Node* findIn(Node* first, auto matches) {
  while (first && !matches(*first)) first = first->next;
  return first;
}

template <typename Node>
bool isListed(const Node* first, const Node& node) {
  return findIn(first, [&](const Node& other) { return &other == &node; }) != nullptr;
}

// The link that ends the list.
template <typename Node>
Node** endOf(Node*& list) {
  Node** link = &list;
  while (*link) link = &(*link)->next;
  return link;
}

template <typename Node>
void appendTo(Node*& list, Node& node) {
  node.next = nullptr;
  *endOf(list) = &node;
}

// The record keeps its link, so that cursors can still be moved past it.
template <typename Node>
bool removeFrom(Node*& list, Node& node) {
  for (Node** link = &list; *link; link = &(*link)->next) {
    if (*link != &node) continue;
    *link = node.next;
    return true;
  }
  return false;
}

// Hands `release` every record of the list that `isSpare` picks, once it is unlinked.
template <typename Node>
void releaseFrom(Node*& list, auto isSpare, auto release) {
  for (Node** link = &list; *link;) {
    Node& node = **link;
    if (isSpare(node)) {
      *link = node.next;
      release(node);
    } else {
      link = &node.next;
    }
  }
}

template <typename Node>
void movePast(Node*& cursor, const Node& node) {
  if (cursor == &node) cursor = node.next;
}

}  // namespace mdns
