#include "host/document/xml.h"

#include "host/values/new.h"
#include "host/values/utf8.h"

#include <pugixml.hpp>

#include <algorithm>

namespace Xml {
namespace {

constexpr unsigned DEPTH_LIMIT_ = 64;
constexpr ptrdiff_t ATTRIBUTE_LIMIT_ = 64;

// Documents take their memory from where everything else does.
[[maybe_unused]] bool const allocatorSet_ = [] {
    pugi::set_memory_management_functions(
        [](size_t size) { return ::operator new(size, std::nothrow); },
        [](void* memory) { ::operator delete(memory); });
    return true;
}();

// Any text as a name that every XML parser accepts.
class Name {
public:
    explicit Name(CString const& text)
    {
        char* end = text_;
        if (text.Empty() || IsDigit(text[0]) || text[0] == '-' || text[0] == '.') {
            *end++ = '_';
        }
        for (char const c : text.Sub(0, sizeof text_ - 2)) {
            *end++ = IsAlphanumeric(c) || c == '-' || c == '.' ? c : '_';
        }
        *end = '\0';
    }

    char const* CStr() const { return text_; }

private:
    char text_[256];
};

class Writer final : public pugi::xml_writer {
public:
    explicit Writer(Io::OStream& out) : out_(out) {}

    void write(void const* data, size_t size) override
    {
        out_.Write({static_cast<char const*>(data), size});
    }

private:
    Io::OStream& out_;
};

pugi::xml_node Open_(void* element)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(element));
}

bool IsAllowed_(char32_t code)
{
    return code < 0x20 ? code == '\t' || code == '\n' || code == '\r'
                       : code != Utf8::INVALID && code != 0xFFFE && code != 0xFFFF;
}

// For a text node or an attribute.
template <class Target>
bool SetValue_(Target target, CString const& text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
        return target.set_value(text.Data(), text.Length());
    }
    String mended;
    for (CString rest = text; !rest.Empty();) {
        auto const [code, length] = Utf8::Decode(rest);
        if (!mended.Append(IsAllowed_(code) ? rest.Sub(0, length) : Utf8::REPLACEMENT)) {
            return false;
        }
        rest = rest.Sub(length);
    }
    return target.set_value(mended.CStr(), mended.Length());
}

bool AppendText_(pugi::xml_node parent, pugi::xml_node_type type, CString const& text)
{
    return text.Empty() || SetValue_(parent.append_child(type), text);
}

pugi::xml_node AppendElement_(pugi::xml_node parent, CString const& name, CString const& text)
{
    pugi::xml_node element = parent.append_child(pugi::node_element);
    if (element.set_name(Name(name).CStr()) && AppendText_(element, pugi::node_pcdata, text)) {
        return element;
    }
    parent.remove_child(element);
    return {};
}

bool CopyAttribute_(pugi::xml_node element, pugi::xml_attribute source)
{
    Name const name(source.name());
    if (element.attribute(name.CStr())) {
        return true;
    }
    // Appending does not tell when the name found no memory; setting it does.
    pugi::xml_attribute attribute = element.append_attribute("");
    if (attribute.set_name(name.CStr()) && SetValue_(attribute, source.value())) {
        return true;
    }
    element.remove_attribute(attribute);
    return false;
}

enum class Copied { WHOLE, BEYOND_LIMITS, NO_MEMORY };

// Unlike the library's own copy, this one mends names and texts and notices a lack of memory.
Copied Copy_(pugi::xml_node parent, pugi::xml_node source, unsigned depth)
{
    if (source.type() != pugi::node_element) {
        return AppendText_(parent, source.type(), source.value()) ? Copied::WHOLE
                                                                  : Copied::NO_MEMORY;
    }
    if (depth == DEPTH_LIMIT_ ||
        std::distance(source.attributes_begin(), source.attributes_end()) > ATTRIBUTE_LIMIT_) {
        return Copied::BEYOND_LIMITS;
    }

    pugi::xml_node const element = AppendElement_(parent, source.name(), {});
    if (!element) {
        return Copied::NO_MEMORY;
    }
    for (pugi::xml_attribute const attribute : source.attributes()) {
        if (!CopyAttribute_(element, attribute)) {
            return Copied::NO_MEMORY;
        }
    }
    for (pugi::xml_node const child : source.children()) {
        if (Copied const copied = Copy_(element, child, depth + 1); copied != Copied::WHOLE) {
            return copied;
        }
    }
    return Copied::WHOLE;
}

} // namespace

struct Document::Tree : pugi::xml_document {};

bool Node::Valid() const
{
    return element_ != nullptr && document_->Valid();
}

Node Node::AppendElement(CString const& name) const
{
    return AppendElement(name, CString::Nil());
}

Node Node::AppendElement(CString const& name, Piece const& text) const
{
    if (element_ == nullptr) {
        return {};
    }
    Piece::Digits digits;
    pugi::xml_node const element = AppendElement_(Open_(element_), name, text.Text(digits));
    return element ? Node(document_, element.internal_object()) : document_->Fail_();
}

bool Node::AppendVerbatim(CString const& text) const
{
    return element_ != nullptr &&
           (AppendText_(Open_(element_), pugi::node_cdata, text) || document_->Fail_());
}

bool Node::AppendCopy(Node const& element) const
{
    return element_ != nullptr && element &&
           (Copy_(Open_(element_), Open_(element.element_), 0) == Copied::WHOLE ||
            document_->Fail_());
}

Node Node::FirstElement() const
{
    auto const isElement = [](pugi::xml_node child) { return child.type() == pugi::node_element; };
    return {document_, Open_(element_).find_child(isElement).internal_object()};
}

bool Node::GetAttribute(char const* name, CString& value) const
{
    pugi::xml_attribute const attribute = Open_(element_).attribute(name);
    if (attribute) {
        value = attribute.value();
    }
    return !attribute.empty();
}

Document::Document() = default;
Document::~Document() = default;

Node Document::Root()
{
    if (tree_ == nullptr) {
        tree_ = New<Tree>();
    }
    return tree_ != nullptr ? Node(this, tree_->internal_object()) : Fail_();
}

Node Document::FirstElement() const
{
    return tree_ != nullptr ? Node(this, tree_->internal_object()).FirstElement() : Node();
}

bool Document::Valid() const
{
    return !failed_;
}

bool Document::Parse(CString const& text)
{
    // The parser lets much through that is not well-formed, so its result is only the source of a
    // copy.
    pugi::xml_document parsed;
    pugi::xml_parse_result const result =
        parsed.load_buffer(text.Data(), text.Length(), pugi::parse_default, pugi::encoding_utf8);

    tree_.reset();
    failed_ = result.status == pugi::status_out_of_memory;
    if (!result || parsed.first_child() != parsed.last_child() || !Root()) {
        return false;
    }
    Copied const copied = Copy_(*tree_, parsed.first_child(), 0);
    if (copied != Copied::WHOLE) {
        tree_.reset();
        failed_ = copied == Copied::NO_MEMORY;
    }
    return copied == Copied::WHOLE;
}

bool Document::Print(Io::OStream& out) const
{
    if (tree_ != nullptr) {
        Writer writer(out);
        tree_->print(writer, "    ", pugi::format_indent, pugi::encoding_utf8);
    }
    return Valid() && out.Good();
}

Node Document::Fail_() const
{
    failed_ = true;
    return {};
}

} // namespace Xml
