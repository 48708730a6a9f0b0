#include "phone/vcard.h"

#include "host/io/file.h"
#include "host/time/time.h"
#include "host/values/integer.h"
#include "host/values/string_vector.h"

#include <optional>

namespace Orlo {
namespace {

constexpr CString IDENT = "Orlo::VCard";

constexpr CString BEGIN_ = "BEGIN:";
constexpr CString END_ = "END:";
constexpr CString VCARD_ = "VCARD";
constexpr CString NAME_ = "N:";
constexpr CString TELEPHONE_ = "TEL;";
constexpr CString TYPE_ = "TYPE=";

// Some programs begin a UTF-8 file with the byte order mark, which belongs to no line.
constexpr CString BYTE_ORDER_MARK_ = "\xEF\xBB\xBF";

constexpr size_t LINE_LENGTH_MAX_ = 256;
constexpr size_t LINE_LENGTH_ADVISED_ = 75;
constexpr size_t NUMBERS_MAX_ = 3;
constexpr size_t DIGITS_MAX_ = 20;

constexpr struct {
    CString type;
    CString letter;
} NUMBER_TYPES_[] = {
    {"HOME", "f"}, {"OTHER", "f"}, {"", "f"},       {"WORK", "w"}, {"CELL", "m"},
    {"MAIN", "m"}, {"PAGER", "m"}, {"IPHONE", "m"}, {"pref", "m"},
};

bool IsEntity_(CString const& line, CString const& prefix, CString const& value)
{
    return line.StartsWith(prefix) && line.Sub(prefix.Length()).EqualsNoCase(value);
}

// A property without the group that may stand before its name, as in "item1.TEL;".
CString WithoutGroup_(CString const& property)
{
    size_t const end = property.FindAnyOf(".;: \t");
    return end != CString::NOT_FOUND && property[end] == '.' ? property.Sub(end + 1) : property;
}

// The letter of a telephone property's type; empty, with the reason logged, when it has none.
CString TypeLetter_(CString const& property)
{
    size_t const key = property.FindNoCase(TYPE_);
    if (key == CString::NOT_FOUND) {
        Log(IDENT, Level::WARNING, "\"%1\" not found", TYPE_);
        return {};
    }
    CString const rest = property.Sub(key + TYPE_.Length());
    if (!rest.Contains(":")) {
        Log(IDENT, Level::WARNING, "colon not found");
        return {};
    }
    CString const type = rest.Sub(0, rest.FindAnyOf(",;:"));
    for (auto const& known : NUMBER_TYPES_) {
        if (known.type == type) {
            return known.letter;
        }
    }
    Log(IDENT, Level::WARNING, "unknown type: \"%1\"", type);
    return {};
}

// One card, fed line by line. Its operations are false when memory ran out.
class Card_ {
public:
    // A property counts only once the next one starts, as it may be folded over several lines.
    bool AddLine(CString const& line)
    {
        if (line[0] == ' ' || line[0] == '\t') {
            return IsTooLong_() || property_.Append(line.Sub(1));
        }
        return TakeProperty_() && property_.Assign(line);
    }

    bool Close(size_t line, StringVector& contacts)
    {
        if (!TakeProperty_()) {
            return false;
        }
        if (names_.Empty() || count_ == 0) {
            Log(IDENT, Level::WARNING,
                "the card that ends at line %1 has no usable %2 and is dropped", line,
                names_.Empty() ? "name" : "number");
            return true;
        }
        return names_.Append(numbers_) && contacts.Append(names_);
    }

private:
    bool IsTooLong_() const { return property_.View().Characters() > LINE_LENGTH_MAX_; }

    bool TakeProperty_()
    {
        if (property_.View().StartsWith(NAME_) && names_.Empty()) {
            return TakeNames_();
        }
        CString const property = WithoutGroup_(property_);
        return !property.StartsWith(TELEPHONE_) || TakeNumber_(property);
    }

    bool TakeNames_()
    {
        property_.ReplaceIf(IsControl, ' '); // a TAB would shift the file's columns
        CString const value = property_.View().After(':');
        return names_.Concat(value.After(';').Before(';'), "\t", value.Before(';'), "\t");
    }

    // Whatever is wrong with a number costs only that number.
    bool TakeNumber_(CString const& property)
    {
        if (count_ == NUMBERS_MAX_) {
            Log(IDENT, Level::NOTICE, "exceeded the maximum count of phone numbers (%1)",
                NUMBERS_MAX_);
            return true;
        }
        if (IsTooLong_()) {
            Log(IDENT, Level::WARNING, "phone number line is too long"); // its end was cut off
            return true;
        }
        CString const letter = TypeLetter_(property);
        if (letter.Empty()) {
            return true;
        }
        CString const value = property.After(':');
        if (value.Empty()) {
            Log(IDENT, Level::WARNING, "empty phone number value");
            return true;
        }

        size_t const comma = value.FindLast(',');
        String digits;
        for (char const& character : value.Sub(comma != CString::NOT_FOUND ? comma : 0)) {
            if (IsDigit(character) && !digits.Append(CString(&character, 1))) {
                return false;
            }
        }
        if (digits.Empty()) {
            Log(IDENT, Level::WARNING, "empty phone number");
            return true;
        }
        if (digits.Length() > DIGITS_MAX_) {
            Log(IDENT, Level::NOTICE, "phone number %1 is too long (length %2), MAX value is %3",
                digits, digits.Length(), DIGITS_MAX_);
            return true;
        }
        ++count_;
        return numbers_.Append(letter, "\t", digits, "\t");
    }

    String property_;
    String names_;   // given and family name, each ended by a TAB
    String numbers_; // type letter and digits of each number, each ended by a TAB
    size_t count_ = 0;
};

// `card` is the one that is open, if any.
ReturnT ReadLine_(CString const& line, size_t number, std::optional<Card_>& card,
                  StringVector& contacts)
{
    if (line.Empty()) {
        if (card) {
            return StatusLog(IDENT, 0x89EC00D2,
                             "found empty string at line %1 after entity \"%2%3\"", number, BEGIN_,
                             VCARD_);
        }
        Log(IDENT, Level::NOTICE, "empty string at line %1", number);
        return {};
    }
    if (size_t const length = line.Characters(); length > LINE_LENGTH_ADVISED_) {
        Log(IDENT, Level::NOTICE, "length exceeds the limit (%1 > %2) at line %3",
            std::min(length, LINE_LENGTH_MAX_), LINE_LENGTH_ADVISED_, number);
    }

    if (IsEntity_(line, BEGIN_, VCARD_)) {
        if (card) {
            return StatusLog(
                IDENT, 0x89EC00E6,
                "found the second entity \"%1%2\" at line %3 without entity \"%4%5\" in between",
                BEGIN_, VCARD_, number, END_, VCARD_);
        }
        card.emplace(Card_());
        return {};
    }
    if (IsEntity_(line, END_, VCARD_)) {
        if (!card) {
            return StatusLog(IDENT, 0x89EC00F0,
                             "found entity \"%1%2\" at line %3 without preceding entity \"%4%5\"",
                             END_, VCARD_, number, BEGIN_, VCARD_);
        }
        bool const closed = card->Close(number, contacts);
        card.reset();
        return closed ? ReturnT() : StatusLog(IDENT, 0xCFFE0120);
    }
    if (!card) {
        return StatusLog(IDENT, 0x89EC00DC, "unexpected string at line %1", number);
    }
    return card->AddLine(line) ? ReturnT() : StatusLog(IDENT, 0xCFFE0150);
}

ReturnT ReadEntities_(CString const& path, StringVector& contacts)
{
    Io::File file(path);
    if (!file.Good()) {
        return StatusLog(IDENT, 0x89EC00C8, "unable to open \"%1\" vCard file: %2", path,
                         file.ErrorString());
    }

    // One character more than the limit is read, to tell a line that was cut.
    std::optional<Card_> card;
    bool anyCard = false;
    String line;
    for (size_t number = 1; file.ReadLine(line, LINE_LENGTH_MAX_ + 1); ++number) {
        CString const text = number == 1 && line.View().StartsWith(BYTE_ORDER_MARK_)
                                 ? line.View().Sub(BYTE_ORDER_MARK_.Length())
                                 : line.View();
        if (ReturnT const result = ReadLine_(text, number, card, contacts); result.Failed()) {
            return result;
        }
        anyCard = anyCard || card.has_value();
    }
    if (!file.Good()) {
        return StatusLog(IDENT, 0xCFFD01B5, "unable to read \"%1\" vCard file: %2", path,
                         file.ErrorString());
    }
    if (card) {
        Log(IDENT, Level::WARNING, "the last card has no entity \"%1%2\" and is dropped", END_,
            VCARD_);
    }
    // Cards of a format that this reader does not know would all be dropped, and an import that
    // replaces the phonebook would then empty it. A file without any card may still do so.
    if (anyCard && contacts.Empty()) {
        return StatusLog(IDENT, 0x89EC00FA, "no card in \"%1\" has a name and a usable number",
                         path);
    }
    return StatusLog(IDENT, 0x0FFF01BC);
}

ReturnT WriteEntities_(CString const& path, StringVector const& contacts)
{
    Io::ConfigFile file(path);
    if (!file.Good()) {
        return StatusLog(IDENT, 0xCFFD01C7, "failed to open the phonebook file \"%1\": %2", path,
                         file.ErrorString());
    }

    HexString const created(static_cast<uint32_t>(Time::Stamp::Now().Posix()));
    file << "orlo\t0.8.2.80\tformat\t0\tcontacts\t" << contacts.Size() << "\tof\t500\tcreated\t"
         << created.View() << "\t" << Io::Endl;
    for (size_t index = 0; index < contacts.Size(); ++index) {
        file << "p\t" << HexString(static_cast<uint16_t>(index)).View() << "\t" << contacts[index]
             << Io::Endl;
    }
    file << "c\tFFFF\t" << Io::Endl;

    if (!file.Close()) {
        return StatusLog(IDENT, 0xCFFD01F6, "failed to write \"%1\" phonebook: %2", path,
                         file.ErrorString());
    }
    return StatusLog(IDENT, 0x0FFF01FB);
}

} // namespace

ReturnT VCard::ConvertToPhonebook(CString const& vcardPath, CString const& phonebookPath)
{
    StringVector contacts;
    if (ReturnT const read = ReadEntities_(vcardPath, contacts); read.Failed()) {
        return read;
    }
    ReturnT const written = WriteEntities_(phonebookPath, contacts);
    return written.Failed() ? written : StatusLog(IDENT, 0x0FFF020D);
}

} // namespace Orlo
