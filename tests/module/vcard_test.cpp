/*
 * Imports vCard texts through the console command and checks the three results: the phonebook
 * file, the command to the daemon, and the answer or log. Import writes the text into the test's
 * root and runs the command, where an empty answer means success. RecordOf builds on it for a
 * single card and returns that card's record. The phonebook file outlives an import, so a refused
 * one can be seen to leave it alone.
 */
#include "module/scripted_test.h"

#include <sys/stat.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class VCardImport : public ScriptedTest {
protected:
    static constexpr char const* PHONEBOOK = "/tmp/orlo.contacts.tmp";

    VCardImport() { StartDaemon(); }

    static std::string Card(std::string const& lines)
    {
        return "BEGIN:VCARD\n" + lines + "\nEND:VCARD\n";
    }

    std::string Import(std::string const& text)
    {
        Root().Write("/tmp/cards.vcf", text);
        return Run("orlo phonebook import /tmp/cards.vcf extend");
    }

    // What one card becomes behind its index, with a bar for each TAB; empty when it is dropped,
    // which refuses a file that has no other card.
    std::string RecordOf(std::string const& lines)
    {
        // An answer is accepted only if it says that no card was usable; any other error fails the
        // test instead of passing for a dropped card.
        if (std::string const answer = Import(Card(lines)); !answer.empty()) {
            EXPECT_THAT(answer, HasSubstr("has a name and a usable number [0x89EC00FA]")) << lines;
            return "";
        }
        Lines const file = LinesOf(Root().Read(PHONEBOOK));
        // One card makes three lines: the header, the record and the end mark. The cut takes off
        // the record's kind and its index, 0000 for the first.
        std::string record = file.size() == 3 ? file[1].substr(strlen("p\t0000\t")) : "";
        std::ranges::replace(record, '\t', '|');
        return record;
    }
};

TEST_F(VCardImport, WritesThePhonebookFileAndTellsTheDaemon)
{
    std::string const header = "orlo\t0.8.2.80\tformat\t0\tcontacts\t";
    std::string const created = "\tof\t500\tcreated\t65920083\t\n";

    // Behind the byte order mark that some programs write first.
    EXPECT_EQ(Import("\xEF\xBB\xBF" + Card("N:Archer;Alice;;;\nTEL;TYPE=CELL:+1 202 555") + "\n" +
                     Card("N:Nobody;") + "BEGIN:vcard\nN:Baker;Bob\nTEL;TYPE=WORK:7\nEND:vCard"),
              "");
    EXPECT_EQ(Root().Read(PHONEBOOK), header + "2" + created +
                                          "p\t0000\tAlice\tArcher\tm\t1202555\t\n"
                                          "p\t0001\tBob\tBaker\tw\t7\t\n"
                                          "c\tFFFF\t\n");
    EXPECT_THAT(daemon_.TakeCommands(),
                ElementsAre("read_contacts \"/tmp/orlo.contacts.tmp\" \"extend\""));

    // A file without cards empties the phonebook; one whose cards are all dropped, as those of an
    // older format without "TYPE=", is refused and leaves it as it was.
    EXPECT_EQ(Import(""), "");
    EXPECT_EQ(Root().Read(PHONEBOOK), header + "0" + created + "c\tFFFF\t\n");
    EXPECT_EQ(daemon_.TakeCommands().size(), 1U);
    EXPECT_THAT(Import("BEGIN:VCARD\nVERSION:2.1\nN:Doe;Jane\nTEL;CELL:+49 170 1\nEND:VCARD\n"),
                HasSubstr("no card in \"/tmp/cards.vcf\" has a name and a usable number"));
    // A card that is never closed does not count, so the answer is the usual refusal and only the
    // log names the cause.
    EXPECT_THAT(Import("BEGIN:VCARD\nN:Open;\nTEL;TYPE=CELL:1\n"),
                HasSubstr("has a name and a usable number [0x89EC00FA]"));
    EXPECT_THAT(Log(), HasSubstr("warning Orlo::VCard: the last card has no entity \"END:VCARD\""));
    EXPECT_EQ(Root().Read(PHONEBOOK), header + "0" + created + "c\tFFFF\t\n");
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());

    Configure({"orlo call-history length 9"});
    EXPECT_THAT(Import(""),
                HasSubstr("failed to import contacts from /tmp/cards.vcf [0x89E600B4]"));
}

TEST_F(VCardImport, ColumnsHoldWhateverTheCardLooksLike)
{
    // The first N line wins wherever it stands, and only its first two parts are used; a single
    // part is the family name. Control characters become blanks, so none can pass for a column's
    // TAB. A line that starts with a blank or TAB continues the one before, without that
    // character. A number's first type decides its letter, so "pref,HOME" gives m and not f. Of
    // several numbers behind one colon the last is taken: "11,22,(33) 4-4" gives 3344. TEL counts
    // only as the property itself, not inside another name or value.
    std::pair<std::string, std::string> const cases[] = {
        {"TEL;TYPE=HOME:1\nN:B;A\nTEL;TYPE=WORK:2", "A|B|f|1|w|2|"},
        {"N:B;A;Middle;Dr.;\nN:Second;Name\nTEL;TYPE=HOME:1", "A|B|f|1|"},
        {"N:Taxi\nTEL;TYPE=HOME:1", "|Taxi|f|1|"},
        {"N:B\tb;A\x01\ra\nTEL;TYPE=HOME:1", "A  a|B b|f|1|"},
        {"N:Bak\n er;B\n\tob\nTEL;TYPE=CE\n LL:12\n 34", "Bob|Baker|m|1234|"},
        {"N:B;A\nitem1.TEL;type=WORK;type=pref:1\nTEL;TYPE=pref,HOME:2\nTEL;TYPE=:3",
         "A|B|w|1|m|2|f|3|"},
        {"N:B;A\nTEL;TYPE=OTHER:1\nTEL;TYPE=PAGER:2\nTEL;TYPE=IPHONE:3\nTEL;TYPE=HOME:4",
         "A|B|f|1|m|2|m|3|"},
        {"N:B;A\nTEL;TYPE=MAIN:11,22,(33) 4-4", "A|B|m|3344|"},
        {"N:B;A\nTEL;TYPE=HOME:" + std::string(20, '7'), "A|B|f|" + std::string(20, '7') + "|"},
        {"N:B;A\nX-HOTEL;TYPE=HOME:1\nNOTE:see a.TEL;TYPE=HOME:2\nNOTE:x\n TEL;TYPE=HOME:3", ""},
        {"FN:A B\nTEL;TYPE=HOME:1", ""},
    };
    for (auto const& [lines, record] : cases) {
        EXPECT_EQ(RecordOf(lines), record) << lines;
    }
    // Continued lines count singly: BEGIN is 1, the folded NOTE takes 5 and 6, and END is 7.
    EXPECT_THAT(Log(), HasSubstr("the card that ends at line 7 has no usable number"));
    EXPECT_THAT(Log(), HasSubstr("the card that ends at line 4 has no usable name"));
}

TEST_F(VCardImport, BadTelephoneLineCostsOnlyItsNumber)
{
    // The length limits differ: 21 digits are one too many for a number, while the last case has
    // only two digits but too long a line, as the dashes count there.
    std::pair<std::string, std::string> const cases[] = {
        {"TEL;CELL:2", "\"TYPE=\" not found"},
        {"TEL;TYPE=CELL", "colon not found"},
        {"TEL;TYPE=home:2", "unknown type: \"home\""},
        {"TEL;TYPE=CELL:", "empty phone number value"},
        {"TEL;TYPE=CELL:2,none", "empty phone number\n"},
        {"TEL;TYPE=CELL:" + std::string(21, '2'), "is too long (length 21), MAX value is 20"},
        {"TEL;TYPE=CELL:2" + std::string(300, '-') + "2", "phone number line is too long"},
    };
    for (auto const& [line, reason] : cases) {
        // The good number in front keeps the card alive, so the record shows that nothing else was
        // lost.
        EXPECT_EQ(RecordOf("N:B;A\nTEL;TYPE=HOME:1\n" + line), "A|B|f|1|") << line;
        EXPECT_THAT(Log(), HasSubstr(reason));
    }
}

TEST_F(VCardImport, BrokenFileIsRefusedWithItsLineAndSendsNothing)
{
    std::pair<char const*, char const*> const cases[] = {
        {"BEGIN:VCARD\n\n",
         "found empty string at line 6 after entity \"BEGIN:VCARD\" [0x89EC00D2]"},
        {"BEGIN:VCARD\nBEGIN:VCARD\n", "found the second entity \"BEGIN:VCARD\" at line 6 without "
                                       "entity \"END:VCARD\" in between [0x89EC00E6]"},
        {"END:VCARD\n", "found entity \"END:VCARD\" at line 5 without preceding entity "
                        "\"BEGIN:VCARD\" [0x89EC00F0]"},
        {"\nbegin:VCARD\n", "unexpected string at line 6 [0x89EC00DC]"},
    };
    for (auto const& [rest, refusal] : cases) {
        EXPECT_THAT(Import(Card("N:B;A\nTEL;TYPE=HOME:1") + rest), HasSubstr(refusal));
    }

    // Nobody writes to the pipe, so an ordinary blocking open would hang here instead of being
    // refused.
    ASSERT_EQ(mkfifo(Root().Path("/tmp/pipe").c_str(), 0600), 0);
    for (std::string const path : {"/tmp/missing", "/tmp", "/tmp/pipe"}) {
        EXPECT_THAT(Run("orlo phonebook import " + path + " replace"),
                    HasSubstr("unable to open \"" + path + "\" vCard file: "));
    }
    // The good cards of the broken files were not written either: a file is taken whole or not at
    // all.
    EXPECT_FALSE(Root().Exists(PHONEBOOK));
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
}
