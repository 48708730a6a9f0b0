#include "host/document/json.h"

#include "host/values/integer.h"
#include "host/values/new.h"
#include "host/values/try.h"
#include "host/values/utf8.h"

#include <nlohmann/json.hpp>

namespace Json {
namespace {

using Kind = Value::Kind;

constexpr size_t DEPTH_LIMIT_ = 64;

std::unique_ptr<Value> Make_(Kind kind, CString const& name, CString const& text)
{
    auto value = New<Value>();
    if (value == nullptr || !value->name.Assign(name) || !value->text.Assign(text)) {
        return nullptr;
    }
    value->kind = kind;
    return value;
}

// Builds values from the parser's events. The library's own tree will not do: it allocates while it
// is destroyed, which ends the program when memory has run out.
class Builder final : public nlohmann::json::json_sax_t {
public:
    std::unique_ptr<Value> TakeRoot() { return std::move(root_); }

    bool null() override { return Add_(Kind::OTHER); }
    bool boolean(bool value) override { return Add_(Kind::BOOLEAN, value ? 1 : 0); }
    bool number_integer(int64_t value) override { return Add_(Kind::INTEGER, value); }
    bool number_unsigned(uint64_t value) override
    {
        return value <= INT64_MAX ? number_integer(static_cast<int64_t>(value)) : null();
    }
    bool number_float(double, std::string const&) override { return null(); }
    bool string(std::string& text) override { return Add_(Kind::TEXT, 0, text); }
    bool binary(binary_t&) override { return false; }
    bool start_object(size_t) override { return depth_ < DEPTH_LIMIT_ && Add_(Kind::OBJECT); }
    bool start_array(size_t) override { return depth_ < DEPTH_LIMIT_ && Add_(Kind::ARRAY); }
    bool end_object() override { return depth_-- > 0; }
    bool end_array() override { return depth_-- > 0; }
    bool key(std::string& name) override
    {
        name_ = name;
        return true;
    }
    bool parse_error(size_t, std::string const&, nlohmann::json::exception const&) override
    {
        return false;
    }

private:
    // Throws for want of memory, like the parser that calls it.
    bool Add_(Kind kind, int64_t integer = 0, CString const& text = {})
    {
        std::unique_ptr<Value> made = Make_(kind, name_, text);
        Value* const value = depth_ > 0 ? open_[depth_ - 1]->children.Append(std::move(made))
                                        : (root_ = std::move(made)).get();
        if (value == nullptr) {
            throw std::bad_alloc();
        }
        value->integer = integer;
        name_.clear();
        if (kind == Kind::ARRAY || kind == Kind::OBJECT) {
            open_[depth_++] = value;
        }
        return true;
    }

    std::unique_ptr<Value> root_;
    Value* open_[DEPTH_LIMIT_] = {};
    size_t depth_ = 0;
    std::string name_; // of the member whose value comes next
};

void PrintText_(Io::OStream& out, CString const& text)
{
    out << "\"";
    for (CString rest = text; !rest.Empty();) {
        auto const [code, length] = Utf8::Decode(rest);
        if (code == Utf8::INVALID) {
            out << Utf8::REPLACEMENT;
        } else if (code < 0x20) {
            out << "\\u" << HexString(static_cast<uint16_t>(code)).View();
        } else {
            out << (code == '"' || code == '\\' ? "\\" : "") << rest.Sub(0, length);
        }
        rest = rest.Sub(length);
    }
    out << "\"";
}

void StartLine_(Io::OStream& out, size_t depth)
{
    out << Io::Endl;
    for (size_t level = 0; level < depth; ++level) {
        out << "    ";
    }
}

void Print_(Io::OStream& out, Value const& value, size_t depth);

void PrintChildren_(Io::OStream& out, Value const& parent, size_t depth)
{
    bool const named = parent.kind == Kind::OBJECT;

    out << (named ? "{" : "[");
    for (Value const& child : parent.children) {
        out << (&child != &parent.children[0] ? "," : "");
        StartLine_(out, depth + 1);
        if (named) {
            PrintText_(out, child.name);
            out << ": ";
        }
        Print_(out, child, depth + 1);
    }
    if (!parent.children.Empty()) {
        StartLine_(out, depth);
    }
    out << (named ? "}" : "]");
}

void Print_(Io::OStream& out, Value const& value, size_t depth)
{
    switch (value.kind) {
    case Kind::OTHER:
        out << "null";
        break;
    case Kind::BOOLEAN:
        out << (value.integer != 0 ? "true" : "false");
        break;
    case Kind::INTEGER:
        out << value.integer;
        break;
    case Kind::TEXT:
        PrintText_(out, value.text);
        break;
    case Kind::ARRAY:
    case Kind::OBJECT:
        PrintChildren_(out, value, depth);
        break;
    }
}

} // namespace

Value const* Value::Find(CString const& member) const
{
    auto const isNamed = [&member](Value const& child) { return child.name == member; };
    return kind == Kind::OBJECT ? children.FindIf(isNamed) : nullptr;
}

Object Object::AppendObject(CString const& name) const
{
    return {document_, document_->Append_(value_, Kind::OBJECT, name)};
}

Array Object::AppendArray(CString const& name) const
{
    return {document_, document_->Append_(value_, Kind::ARRAY, name)};
}

bool Object::Append(CString const& name, CString const& text) const
{
    return document_->Append_(value_, Kind::TEXT, name, text) != nullptr;
}

bool Object::Append(CString const& name, int64_t number) const
{
    Value* const value = document_->Append_(value_, Kind::INTEGER, name);
    if (value != nullptr) {
        value->integer = number;
    }
    return value != nullptr;
}

Object Array::AppendObject() const
{
    return {document_, document_->Append_(value_, Kind::OBJECT, {})};
}

Object Document::RootObject()
{
    if (root_ == nullptr || root_->kind != Kind::OBJECT) {
        root_ = Make_(Kind::OBJECT, {}, {});
        failed_ |= root_ == nullptr;
    }
    return {this, root_.get()};
}

Value const* Document::Root() const
{
    return root_.get();
}

bool Document::Valid() const
{
    return !failed_;
}

bool Document::Parse(CString const& text)
{
    Builder builder;
    bool parsed = false;
    failed_ = !Try([&] {
        // The parser would take a NUL for the end of the text.
        parsed = text.Before('\0').Length() == text.Length() &&
                 nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    });
    root_ = parsed ? builder.TakeRoot() : nullptr;
    return parsed;
}

bool Document::Print(Io::OStream& out) const
{
    if (failed_ || root_ == nullptr) {
        return false;
    }
    Print_(out, *root_, 0);
    return out.Write(Io::Endl);
}

Value* Document::Append_(Value* parent, Kind kind, CString const& name, CString const& text)
{
    Value* const value =
        parent != nullptr ? parent->children.Append(Make_(kind, name, text)) : nullptr;
    failed_ |= value == nullptr;
    return value;
}

} // namespace Json
