#pragma once

#include "host/io/stream.h"
#include "host/values/string.h"

#include <concepts>
#include <memory>

// The output is well-formed whatever the names and texts: what XML cannot hold is replaced.
namespace Xml {

class Document;

// A handle to an element of a document. An append that finds no memory gives the null handle and
// marks the document invalid; appending to the null handle gives the null handle.
class Node {
public:
    Node() = default;

    explicit operator bool() const { return element_ != nullptr; }
    bool Valid() const; // not null, and nothing in its document has failed

    Node AppendElement(CString const& name) const;
    Node AppendElement(CString const& name, Piece const& text) const;

    template <std::same_as<bool> Boolean>
    Node AppendElement(CString const& name, Boolean value) const
    {
        return AppendElement(name, value ? "true" : "false");
    }

    // An array is repeated elements of one name.
    Node AppendToArray(CString const& name) const { return AppendElement(name); }
    Node AppendToArray(CString const& name, Piece const& text) const
    {
        return AppendElement(name, text);
    }

    // Text that is printed as it is, in a CDATA section.
    bool AppendVerbatim(CString const& text) const;
    bool AppendCopy(Node const& element) const; // of any document

    Node FirstElement() const;
    [[nodiscard]] bool GetAttribute(char const* name, CString& value) const;

private:
    friend class Document;

    Node(Document const* document, void* element) : document_(document), element_(element) {}

    Document const* document_ = nullptr;
    void* element_ = nullptr;
};

// Constructing one allocates nothing.
class Document {
public:
    Document();
    Document(Document const&) = delete;
    Document& operator=(Document const&) = delete;
    ~Document();

    Node Root(); // stands above the top element, which is appended to it
    Node FirstElement() const;
    bool Valid() const;

    // Refuses nesting beyond 64 levels, and more than 64 attributes of one element. A refusal
    // leaves the document empty, and invalid if it was for want of memory.
    [[nodiscard]] bool Parse(CString const& text);

    // Indented, without a declaration. An invalid document prints what it has, and gives false.
    bool Print(Io::OStream& out) const;

private:
    friend class Node;

    struct Tree;

    Node Fail_() const;

    std::unique_ptr<Tree> tree_; // made on first use
    mutable bool failed_ = false;
};

} // namespace Xml
