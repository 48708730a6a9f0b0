#pragma once

#include "host/io/stream.h"
#include "host/values/pointer_vector.h"
#include "host/values/string.h"

#include <cstdint>

namespace Json {

// A value with everything below it. Members keep their order.
struct Value {
    enum class Kind { OTHER, BOOLEAN, INTEGER, TEXT, ARRAY, OBJECT }; // OTHER: null, a fraction

    Value const* Find(CString const& member) const;

    Kind kind = Kind::OTHER;
    String name; // of a member of an object
    String text;
    int64_t integer = 0; // for a boolean, 0 or 1
    AutoPVector<Value> children;
};

class Document;
class Array;

// Handles for building a document. An append that finds no memory gives a null handle and marks the
// document invalid; appending to a null handle does nothing.
class Object {
public:
    explicit operator bool() const { return value_ != nullptr; }

    Object AppendObject(CString const& name) const;
    Array AppendArray(CString const& name) const;
    bool Append(CString const& name, CString const& text) const;
    bool Append(CString const& name, int64_t number) const;

private:
    friend class Array;
    friend class Document;

    Object(Document* document, Value* value) : document_(document), value_(value) {}

    Document* document_;
    Value* value_;
};

class Array {
public:
    explicit operator bool() const { return value_ != nullptr; }

    Object AppendObject() const;

private:
    friend class Object;

    Array(Document* document, Value* value) : document_(document), value_(value) {}

    Document* document_;
    Value* value_;
};

class Document {
public:
    Object RootObject();       // makes the top value an object, if it is not one yet
    Value const* Root() const; // null while the document is empty
    bool Valid() const;

    // Refuses nesting beyond 64 levels. A refusal leaves the document empty, and invalid if it was
    // for want of memory.
    [[nodiscard]] bool Parse(CString const& text);

    // Indented; always valid UTF-8. An invalid document prints nothing, and gives false.
    bool Print(Io::OStream& out) const;

private:
    friend class Array;
    friend class Object;

    Value* Append_(Value* parent, Value::Kind kind, CString const& name, CString const& text = {});

    std::unique_ptr<Value> root_;
    bool failed_ = false;
};

} // namespace Json
