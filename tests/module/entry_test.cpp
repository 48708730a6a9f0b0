/*
 * Loads the built module into a host and checks its start, its stop and what it links against. The
 * tests that start it share one pattern: Uninitialised_() makes a host with booting switched off,
 * the test alters that host or leaves it alone, then calls Initialize() itself and compares the
 * returned code. The last test goes round the host and reads the library's dynamic section
 * directly.
 */
#include "host/command/command.h"
#include "manager/manager.h"
#include "support/module_test.h"

#include <dlfcn.h>
#include <link.h>

using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::MatchesRegex;

namespace {

TestHost::Options Uninitialised_()
{
    return {.module = TestHost::ModulePath(), .boot = false};
}

TEST(ModuleEntry, CreatesNothingWhenAServiceOfTheHostIsMissing)
{
    using Services = Router::Services;

    // Captureless lambdas convert to plain function pointers, so each row empties one service and
    // leaves the others in place. A new host is built per row, so no removal carries over.
    void (*const removals[])(Services&) = {
        [](Services& all) { all.mode.reset(); },
        [](Services& all) { all.cloud.reset(); },
        [](Services& all) { all.peripherals.reset(); },
        [](Services& all) { all.repository.reset(); },
        [](Services& all) { all.dashboard.reset(); },
        [](Services& all) { all.info.reset(); },
        [](Services& all) { all.schedules.reset(); },
        [](Services& all) { all.dns.reset(); },
    };
    for (auto const remove : removals) {
        TestHost host(Uninitialised_());
        remove(host.GetRouter().GetServices());
        EXPECT_EQ(host.Module().Initialize(), ReturnT(0xCFFD00F5));
        EXPECT_EQ(Orlo::Sip::Gptr(), nullptr);
        EXPECT_THAT(host.Run("orlo"), HasSubstr("unknown command"));
    }
}

TEST(ModuleEntry, FailsWhenTheHostRefusesACommand)
{
    TestHost host(Uninitialised_());
    ASSERT_NE(host.Module().Register<Command::Setting>("", "dect", 1U, "taken", 0U), nullptr);
    EXPECT_EQ(host.Module().Initialize(), ReturnT(0xCFFD0346));
}

TEST(ModuleEntry, PublishesTheManagerAndTheLinesOnlyWhileTheyLive)
{
    TestHost host(Uninitialised_());
    EXPECT_EQ(host.Module().Initialize(), ReturnT(0x0FFF0349));
    EXPECT_NE(Orlo::Manager::Gptr(), nullptr);
    EXPECT_NE(Orlo::Sip::Gptr(), nullptr);

    host.Stop();
    EXPECT_EQ(Orlo::Manager::Gptr(), nullptr);
    EXPECT_EQ(Orlo::Sip::Gptr(), nullptr);
}

TEST(ModuleEntry, NeedsOnlyTheHostAndTheStandardLibrary)
{
    // unique_ptr skips its deleter for a null handle, so a failed dlopen reaches the assertion
    // below without a dlclose.
    std::unique_ptr<void, int (*)(void*)> const library(
        dlopen(TestHost::ModulePath().c_str(), RTLD_NOW), dlclose);
    link_map* map = nullptr;
    ASSERT_TRUE(library != nullptr && dlinfo(library.get(), RTLD_DI_LINKMAP, &map) == 0);

    uintptr_t names = 0;
    // A DT_NEEDED entry holds just an offset into the string table, and the table's own entry may
    // come later in the section. Its address therefore needs a pass of its own before the names
    // can be read.
    for (auto const* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_STRTAB) {
            // On MIPS the loader leaves it relative.
            names = entry->d_un.d_ptr + (entry->d_un.d_ptr < map->l_addr ? map->l_addr : 0);
        }
    }
    std::vector<std::string> needed;
    for (auto const* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_NEEDED) {
            needed.emplace_back(reinterpret_cast<char const*>(names + entry->d_un.d_val));
        }
    }
    // Each also passes on an empty list, so this check proves that names were found.
    EXPECT_THAT(needed, Contains("libzykCore.so"));
    EXPECT_THAT(needed, Each(MatchesRegex(
                            R"((ld.*|lib(zykCore|stdc\+\+|c|m|gcc_s|atomic|(a|t|ub)san))\.so.*)")));
}

} // namespace
