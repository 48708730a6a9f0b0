/*
 * Runs the phone service against a simulated USB adapter and checks what a user would see of it:
 * status documents, the saved configuration, the log and exported files. The fixture plugs the
 * adapter in its boot state and waits for the daemon, so a test body begins with a ready one. The
 * tests then change the setup with Configure and read the outcome back; ValuesOf boils a status
 * document down to one string, so that a whole phonebook compares in one step.
 */
#include "system/system_test.h"

#include <filesystem>

using testing::HasSubstr;
using testing::Not;

class Phones : public SystemTest {
protected:
    void SetUp() override
    {
        Configure({"service orlo", "sim usb add BR-5211 boot"});
        ASSERT_TRUE(WaitUntilReady());
    }

    // The values of a status document, without the elements around them.
    std::string ValuesOf(std::string const& line)
    {
        // Takes the text between the first '>' and the last '<' of a line, so an element that
        // holds 0000 adds "0000|". A line with just a closing tag ends at its first '>' and adds
        // nothing, while an empty element still adds a bare "|".
        std::string values;
        for (std::string const& element : LinesWith(Run(line), "</")) {
            if (size_t const start = element.find('>') + 1; start < element.size()) {
                values += element.substr(start, element.rfind('<') - start) + "|";
            }
        }
        return values;
    }
};

// The real boot run ends only after the bootloader has left.
TEST_F(Phones, BootloaderBecomesARunningAdapterAndGoesBackOnRequest)
{
    Settle();
    EXPECT_THAT(Run("show dashboard"), HasSubstr("FXS_PLUGGED 1"));
    EXPECT_THAT(Run("show orlo info"), HasSubstr("<tel_name>BR-5211</tel_name>"));
    EXPECT_THAT(Root().Read("/etc/startup-config"), HasSubstr("orlo fxs serial 5211000982\n"));

    Configure({"orlo fxs disable-fw-start"});
    // The boot in SetUp has logged this once already, so the second time proves that the adapter
    // went back.
    ASSERT_TRUE(WaitForLog("Brastone Tavish Bootloader added", 2));
    ASSERT_TRUE(Eventually([this] { return !IsDaemonReady(); }));
    EXPECT_THAT(Run("show dashboard"), HasSubstr("FXS_PLUGGED 0"));

    Configure({"no orlo fxs disable-fw-start"});
    ASSERT_TRUE(WaitForLog("Brastone Tavish added", 2));
    Advance(1000ms); // the supervisor's pause
    ASSERT_TRUE(WaitUntilReady());
    Settle();
    EXPECT_EQ(CountOf(Log(), "found new FXS dongle"), 1U);
    EXPECT_THAT(Log(), Not(HasSubstr(" error ")));
}

TEST_F(Phones, ImportedCardsComeBackAndABrokenFileChangesNothing)
{
    std::string const example = std::filesystem::relative(EXAMPLES_DIRECTORY "/contacts.vcf");
    std::string const contacts = "0000|Alice|Archer|12025550101|m|2025550102|f|"
                                 "0001|Bob|Baker|2025550123|w|"
                                 "0002|Taxi|5550199|m|";
    Configure({"orlo phonebook import \"" + example + "\" replace"});
    EXPECT_EQ(ValuesOf("show orlo phonebook"), contacts);

    Root().Write("/tmp/broken.vcf", "BEGIN:VCARD\nN:B;A\nTEL;TYPE=CELL:1\nEND:VCARD\nrubbish\n");
    EXPECT_THAT(Run("orlo phonebook import /tmp/broken.vcf replace"),
                HasSubstr("unexpected string at line 5"));
    EXPECT_EQ(ValuesOf("show orlo phonebook"), contacts);

    Configure({"orlo phonebook delete"});
    EXPECT_EQ(ValuesOf("show orlo phonebook"), "");
}

TEST_F(Phones, CardsAsPhonesAndMailProgramsExportThemGiveSoundRecords)
{
    std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:";
    for (int line = 0; line < 500; ++line) {
        // Each round ends in a fold, which is a line break and a space. The last fold makes
        // "N:not;a name" below a part of the photo, so it must not be read as a name.
        photo += std::string(74, 'A') + "\r\n ";
    }
    std::string const longName(254, 'n');
    std::string const number(20, '9');
    std::string const telephone = "TEL;TYPE=HOME:" + number + "\r\n";
    // One fold cuts the two bytes of an umlaut apart, and "+49 30 555-01" must come out as
    // 493055501. The TEL with 666 has no line break before it and so belongs to the note. The last
    // name has 9254 letters, of which 510 are expected back.
    Root().Write("/tmp/export.vcf",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\n" + photo +
                     "N:not;a name\r\n"
                     "N:M\xC3\r\n \xBCller;J\xC3\xBCrgen;;;\r\n"
                     "item1.TEL;type=CELL;type=VOICE;type=pref:+49 30\r\n  555-01\r\n"
                     "item1.X-LABEL:mobile\r\nEND:VCARD\r\n\r\n"
                     "BEGIN:VCARD\r\nNOTE:" +
                     std::string(100000, 'x') +
                     "TEL;TYPE=HOME:666\r\n"
                     "N:;;;;\r\nORG:Bakery;\r\nTEL;TYPE=WORK,VOICE:555\r\nEND:VCARD\r\n"
                     // The longest record there can be must still fit a line of the daemon's reply.
                     "BEGIN:VCARD\r\nN:" +
                     longName + "\r\n " + std::string(9000, 'n') + "\r\n" + telephone + telephone +
                     telephone + "END:VCARD\r\n");

    Configure({"orlo phonebook import /tmp/export.vcf replace", "show orlo phonebook"});
    EXPECT_EQ(ValuesOf("show orlo phonebook"),
              "0000|J\xC3\xBCrgen|M\xC3\xBCller|493055501|m|0001|555|w|0002|" +
                  std::string(510, 'n') + "|" + number + "|f|" + number + "|f|" + number + "|f|");
}

TEST_F(Phones, HistoryFollowsItsStorage)
{
    auto const expectOnly = [this](std::string const& number) {
        std::string const history = Run("show orlo call-history");
        EXPECT_EQ(CountOf(history, "<call>"), 1U) << history;
        EXPECT_THAT(history, HasSubstr("<other_party_number>" + number + "<"));
    };
    Configure({"orlo call-history directory \"USB:/my calls\"", "orlo rpc \"sim call in 111\""});
    expectOnly("111");

    // Call 222 goes to the USB storage, and 111 stays hidden until the unmount below brings the
    // first history back.
    Configure({"sim storage mount USB", "orlo rpc \"sim call out 222\""});
    expectOnly("222");
    EXPECT_TRUE(Root().Exists("/media/USB/my calls/orlo.history_calls"));

    Configure({"sim storage unmount USB"});
    expectOnly("111");

    Configure({"sim storage mount USB", "orlo call-history length 100"});
    ASSERT_TRUE(Applies());
    ASSERT_TRUE(WaitUntilReady());
    expectOnly("222");

    Configure({"orlo rpc \"sim call missed 333\"", "orlo call-history filter * * missed"});
    expectOnly("333");
    Configure({"copy dect:call-history.csv /tmp/calls.csv"});
    EXPECT_EQ(LinesOf(Root().Read("/tmp/calls.csv")).size(), 3U);
}
