/*
 * Singly linked list of untyped pointers: nodes are freed here, items never. Beside head and tail
 * it keeps a cursor for setIterator, current and incIterator. It also caches the last node reached
 * by operator[], so walking indices in rising order costs one step each. Every insert or remove
 * drops that cache.
 */
#include "nuvra/kdLinkedList.h"

#include <new>

namespace Kalidor_nsp {

kdLinkedList::~kdLinkedList()
{
    clear();
}

bool kdLinkedList::push_back(void* item)
{
    return insert(m_size, item);
}

bool kdLinkedList::insert(size_t index, void* item)
{
    Node* node = new (std::nothrow) Node{item, nullptr};
    if (!node)
        return false;
    // Any index at or past the end appends.
    if (index >= m_size) {
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
    } else if (index == 0) {
        node->next = m_head;
        m_head = node;
    } else {
        Node* prev = m_head;
        // Walks to the node before index; for index 2, prev ends on node 1.
        for (size_t i = 1; i < index; ++i)
            prev = prev->next;
        node->next = prev->next;
        prev->next = node;
    }
    ++m_size;
    m_lastNode = nullptr;
    return true;
}

bool kdLinkedList::remove(void* item)
{
    Node* prev = nullptr;
    // Only the first node holding item is removed; duplicates stay.
    for (Node* n = m_head; n; prev = n, n = n->next) {
        if (n->item != item)
            continue;
        (prev ? prev->next : m_head) = n->next;
        if (m_tail == n)
            m_tail = prev;
        // Moves the cursor off the freed node so current() never reads it.
        if (m_iter == n)
            m_iter = n->next;
        delete n;
        --m_size;
        m_lastNode = nullptr;
        return true;
    }
    return false;
}

void* kdLinkedList::operator[](size_t index) const
{
    if (index >= m_size)
        return nullptr;
    Node* n = m_head;
    size_t i = 0;
    // Resumes from the cached node when it lies at or before index, so reading [3] and then [4]
    // takes one step.
    if (m_lastNode && m_lastIndex <= index) {
        n = m_lastNode;
        i = m_lastIndex;
    }
    for (; i < index; ++i)
        n = n->next;
    m_lastNode = n;
    m_lastIndex = index;
    return n->item;
}

void kdLinkedList::clear()
{
    Node* n = m_head;
    while (n) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    m_head = m_tail = m_iter = m_lastNode = nullptr;
    m_size = 0;
    m_lastIndex = 0;
}

void kdLinkedList::setIterator()
{
    m_iter = m_head;
}

void* kdLinkedList::current() const
{
    return m_iter ? m_iter->item : nullptr;
}

void kdLinkedList::incIterator()
{
    if (m_iter)
        m_iter = m_iter->next;
}

} // namespace Kalidor_nsp
