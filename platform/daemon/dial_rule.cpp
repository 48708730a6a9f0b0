/*
 * Checks dial rules for form and decides whether a whole number fits one. The matcher walks the
 * rule from left to right and keeps a set of bits, where bit i means that the first i keys of the
 * number are used up. Each part of the rule maps that set to a new one, groups do so by recursion,
 * and the number fits if the bit for its full length is set at the end. The matcher expects
 * balanced brackets, so a rule should pass IsValid first.
 */
#include "daemon/dial_rule.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <string>

namespace {

// Brackets are left out on purpose, so that IsValid refuses a closing one that nothing awaits.
constexpr std::string_view SYMBOLS_ = "0123456789*#+xX.|,-TSL:!";
// Each bracket has its partner at the same position in CLOSING_; IsValid relies on that.
constexpr std::string_view OPENING_ = "([{<";
constexpr std::string_view CLOSING_ = ")]}>";

bool Has_(std::string_view set, char symbol)
{
    return set.find(symbol) != set.npos;
}

// Whether a key is in a set such as "1-5x#".
bool Admits_(std::string_view set, char key)
{
    for (size_t i = 0; i < set.size(); ++i) {
        char low = set[i];
        char high = low;
        if (low == 'x' || low == 'X') {
            low = '0';
            high = '9';
        } else if (i + 2 < set.size() && set[i + 1] == '-') {
            // Moves on to the range's last key as well. In "1-5x#" this takes '1' to '5', and the
            // loop goes on at 'x'. A '-' with nothing behind it counts as a plain key.
            high = set[i += 2];
        }
        if (key >= low && key <= high) {
            return true;
        }
    }
    return false;
}

// Reads the rule once, carrying along every place in the number that it may have reached, so no
// rule can make it backtrack.
class Matcher_ {
public:
    Matcher_(std::string_view rule, std::string_view number) : rule_(rule), number_(number) {}

    bool Run()
    {
        // The length test comes first because it keeps the index within the 128 bits, so longer
        // numbers never match. `barred_` must be read last, as Alternatives_ sets it on the way.
        // The 1 is the set with only bit 0: nothing used up yet.
        return number_.size() < Places().size() && Alternatives_(1)[number_.size()] && !barred_;
    }

private:
    using Places = std::bitset<128>;

    // Up to and including the bracket that closes them.
    Places Alternatives_(Places const& start)
    {
        Places reached;
        Places places = start;
        while (!rule_.empty()) {
            std::string_view const symbol = rule_.substr(0, 1);
            rule_.remove_prefix(1);
            switch (symbol[0]) {
            case ')':
                return reached | places;
            case '(':
                places = Alternatives_(places);
                break;
            case '|':
                reached |= places;
                places = start;
                break;
            case '[':
                places = Keys_(TakeUntil_("]"), places);
                break;
            case ':': // what follows is sent, not dialled
                // In "<9:00>5" the 9 has been matched by now and "00>" is dropped, so the rule
                // fits the number "95".
                TakeUntil_(">");
                break;
            case '>':
                // An arrow, since the '>' of a replacement is taken together with its content. The
                // '|' or ')' that ends the skipped part stays for the loop.
                Skip_(rule_.find_first_of("|)"));
                break;
            case 'S':
            case 'L':
                // The timer's colon and digits must go here, or they would be read as a
                // replacement and as keys.
                Skip_(rule_.find_first_not_of(":0123456789"));
                break;
            case '!':
                // Bars the number if the part before the mark fits all of it, even when another
                // alternative fits too: "0900x.!|x." refuses "090012".
                barred_ = barred_ || places[number_.size()];
                break;
            case '<':
                // Without a colon it replaces nothing, and its end is no arrow.
                if (rule_.find('>') < rule_.find(':')) {
                    TakeUntil_(">");
                }
                break;
            default:
                if (!Has_("T,-.", symbol[0])) {
                    places = Keys_(symbol, places);
                }
            }
        }
        return reached | places;
    }

    // One key of the set, or as many as the repetition behind it says.
    Places Keys_(std::string_view set, Places places)
    {
        size_t least = 1;
        size_t most = 1;
        // The dot is only looked at, not taken; the loop in Alternatives_ passes over it later.
        if (rule_.starts_with('.')) {
            least = 0;
            most = number_.size();
        } else if (rule_.starts_with('{')) {
            std::string const range(TakeUntil_("}").substr(1));
            least = strtoul(range.c_str(), nullptr, 10);
            // For "{2,3}" the range is "2,3", which gives 2 and 3. For "{2}" find returns npos,
            // adding 1 wraps to 0, and the same 2 is read again. For "{2,}" the number's length is
            // the limit.
            most = range.ends_with(',') ? number_.size()
                                        : strtoul(&range[range.find(',') + 1], nullptr, 10);
        }

        Places admitted;
        for (size_t i = 0; i < number_.size(); ++i) {
            admitted[i] = Admits_(set, number_[i]);
        }
        Places reached;
        // Ends once no place is left, after at most one round more than the number has keys, so a
        // huge repetition costs nothing. With "x{2,3}" and "123", bit 0 moves to bits 2 and 3,
        // which are both kept.
        for (size_t count = 0; count <= most && places.any(); ++count) {
            if (count >= least) {
                reached |= places;
            }
            places = (places & admitted) << 1;
        }
        return reached;
    }

    std::string_view TakeUntil_(std::string_view end)
    {
        std::string_view const taken = rule_.substr(0, rule_.find(end));
        // Without the end mark everything is taken, and Skip_ stops at the end of the rule.
        Skip_(taken.size() + end.size());
        return taken;
    }

    void Skip_(size_t length) { rule_.remove_prefix(std::min(length, rule_.size())); }

    std::string_view rule_; // what is still to be read
    std::string_view number_;
    bool barred_ = false;
};

} // namespace

bool DialRule::IsValid(std::string_view rule)
{
    // The closing brackets still due, innermost last.
    std::string awaited;
    for (char const& symbol : rule) {
        if (Has_(OPENING_, symbol)) {
            awaited += CLOSING_[OPENING_.find(symbol)];
        } else if (awaited.ends_with(symbol)) {
            awaited.pop_back();
        } else {
            // A '>' that closes nothing is an arrow, but not as the last symbol. The comparison is
            // by address, so the loop variable has to be a reference.
            bool const arrow = symbol == '>' && &symbol != &rule.back();
            if (!arrow && !Has_(SYMBOLS_, symbol)) {
                return false;
            }
        }
    }
    return awaited.empty();
}

bool DialRule::Matches(std::string_view rule, std::string_view number)
{
    return Matcher_(rule, number).Run();
}
