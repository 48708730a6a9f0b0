// An input is a vCard file.

#include "fuzz/fuzzed_host.h"

using testing::AnyOf;

void FuzzedHost::Take(std::string const& input)
{
    Root().Write("/cards.vcf", input);
    Run("orlo phonebook import /cards.vcf replace");

    // No text of a card may pass for a field or a record of the daemon's file.
    Lines const records = LinesOf(Root().Read("/tmp/orlo.contacts.tmp"));
    for (size_t index = 1; index + 1 < records.size(); ++index) {
        EXPECT_TRUE(records[index].starts_with("p\t")) << records[index];
        EXPECT_THAT(CountOf(records[index], "\t"), AnyOf(6, 8, 10)) << records[index];
    }
}
