// A list of untyped pointers with an internal iterator: the general container
// of the library and of its users. Indexing past the end gives null.
#pragma once
#include <cstddef>

namespace Kalidor_nsp {

class kdLinkedList {
public:
    kdLinkedList() = default;
    ~kdLinkedList();
    kdLinkedList(const kdLinkedList&) = delete;
    kdLinkedList& operator=(const kdLinkedList&) = delete;

    bool push_back(void* item);
    // Inserts before position index (index >= size appends).
    bool insert(size_t index, void* item);
    bool remove(void* item);
    size_t size() const { return m_size; }
    void* operator[](size_t index) const;
    void clear();

    // Internal iterator: setIterator() moves to the first item, current()
    // gives the item there (null at the end), incIterator() moves on.
    void setIterator();
    void* current() const;
    void incIterator();

private:
    struct Node {
        void* item;
        Node* next;
    };
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_iter = nullptr;
    size_t m_size = 0;
    // Cache of the last index looked up, so a loop with operator[] is linear.
    mutable Node* m_lastNode = nullptr;
    mutable size_t m_lastIndex = 0;
};

} // namespace Kalidor_nsp
