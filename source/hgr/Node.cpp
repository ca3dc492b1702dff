/*
 * Keeps the scene tree as intrusive links: each node points to its parent, first child and both
 * siblings, and the parent holds one reference on each child. addChild and unlink keep those links
 * and that reference in step. clone rebuilds a subtree through the virtual clone, so children keep
 * their own type.
 */
#include "hgr/Node.h"

#include "lang/Debug.h"

#include <cstring>

namespace hgr {

Node::Node() {
    static const float IDENTITY[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(m_transform, IDENTITY, sizeof m_transform);
}

Node::~Node() {
    // unlink moves m_firstChild on to the next sibling, so the loop ends when the list is empty.
    while (m_firstChild)
        m_firstChild->unlink();
}

void Node::setTransform(const float transform[3][4]) { std::memcpy(m_transform, transform, sizeof m_transform); }

int Node::depth() const {
    int d = 0;
    for (const Node* p = m_parent; p; p = p->m_parent)
        ++d;
    return d;
}

bool Node::addChild(Node* child) {
    if (!child)
        return false;
    // Walks from this node up to the root; meeting child there means the link would close a loop,
    // e.g. adding a node under its own grandchild.
    for (const Node* p = this; p; p = p->m_parent) {
        if (p == child)
            return false;
    }
    // Held while it moves, so unlinking from the old parent cannot delete it.
    lang::Ptr<Node> keep(child);
    // Re-adding a child to its own parent unlinks it first, so it moves to the end of the list.
    child->unlink();
    child->addReference();
    child->m_parent = this;
    if (!m_firstChild) {
        m_firstChild = child;
        return true;
    }
    Node* last = m_firstChild;
    while (last->m_next)
        last = last->m_next;
    last->m_next = child;
    child->m_previous = last;
    return true;
}

void Node::unlink() {
    if (!m_parent)
        return;
    if (m_previous)
        m_previous->m_next = m_next;
    else
        m_parent->m_firstChild = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_parent = nullptr;
    m_next = nullptr;
    m_previous = nullptr;
    // Last, because the release may delete this node; every link has already been cleared.
    release();
}

void Node::copyValuesTo(Node& copy) const {
    copy.setTransform(m_transform);
    copy.m_flags = m_flags;
    copy.m_index = m_index;
    copy.m_name = m_name;
}

void Node::cloneChildrenInto(Node& copy) const {
    for (const Node* child = m_firstChild; child; child = child->m_next) {
        lang::Ptr<Node> c = child->clone();
        copy.addChild(c.get());
    }
}

lang::Ptr<Node> Node::clone() const {
    lang::Ptr<Node> copy = new Node();
    copyValuesTo(*copy);
    cloneChildrenInto(*copy);
    return copy;
}

void Node::print() const {
    lang::debugPrint("---------------------------------------------------------\n");
    int level = depth();
    const Node* node = this;
    while (node) {
        lang::debugPrint("%*s%s\n", level * 4, "", node->m_name.c_str());
        if (node->m_firstChild) {
            node = node->m_firstChild;
            ++level;
            continue;
        }
        // Up until a node with a next sibling, never past the starting node.
        while (node != this && !node->m_next) {
            node = node->m_parent;
            --level;
        }
        // Stopping at this keeps the starting node's own siblings out of the output.
        node = node == this ? nullptr : node->m_next;
    }
}

} // namespace hgr
