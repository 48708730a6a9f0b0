#include "host/event/events.h"
#include "host/module/core.h"
#include "host/system/dashboard.h"
#include "host/system/schedule.h"
#include "support/printing.h"
#include "support/recorded_events.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

struct DashboardKeys : Test {
    std::string Printed() const
    {
        Io::StringStream out;
        dashboard.Print(out);
        return Text(out.Text());
    }

    Core::Object core;
    RecordedEvents<Event::DbKey> events{
        [](Event::DbKey const& key) { return Text(key.name) + "=" + std::to_string(key.value); }};
    Core::Dashboard dashboard;
    Core::Dashboard::KeyHolder holder{dashboard, "first"};
};

} // namespace

TEST(Services, AreFoundByTheirTypeWhileTheyExist)
{
    {
        Core::Dashboard const dashboard;
        EXPECT_EQ(Core::Dashboard::Gptr(), &dashboard);
        EXPECT_EQ(Core::Schedule::Manager::Gptr(), nullptr);
    }
    EXPECT_EQ(Core::Dashboard::Gptr(), nullptr);
}

TEST_F(DashboardKeys, BelongToOneHolderAndLeaveWithIt)
{
    ASSERT_TRUE(holder.RegisterKey("B", 1));
    {
        Core::Dashboard::KeyHolder other(dashboard, "second");
        EXPECT_FALSE(other.RegisterKey("B", 2));
        EXPECT_FALSE(other.SetKey("B", 2));
        EXPECT_TRUE(other.RegisterKey("A", -3));
        EXPECT_EQ(Printed(), "A -3\nB 1\n");
    }
    EXPECT_EQ(Printed(), "B 1\n");
}

TEST_F(DashboardKeys, EveryChangeAndNothingElseIsAnnounced)
{
    ASSERT_TRUE(holder.RegisterKey("A", 0));
    EXPECT_TRUE(holder.SetKey("A", 0) && holder.SetKey("A", 1) && holder.SetKey("A", 1));
    {
        FailingAllocation const failure(1);
        EXPECT_FALSE(holder.SetKey("A", 2));
    }
    EXPECT_EQ(Printed(), "A 1\n");
    EXPECT_TRUE(holder.SetKey("A", 2));
    EXPECT_THAT(events.Take(), ElementsAre("A=1", "A=2"));
}

TEST(Schedules, AnnounceTheirStateFromCreationToRemoval)
{
    Core::Object const core;
    RecordedEvents<Event::Schedule> events([](Event::Schedule const& event) {
        char const* const actions[] = {" started", " stopped", "", " deleted"};
        return Text(event.name) + actions[static_cast<int>(event.action)];
    });
    Core::Schedule::Manager schedules;

    EXPECT_TRUE(schedules.Add("a\nb").Failed());
    EXPECT_FALSE(schedules.Add("night").Failed());
    EXPECT_FALSE(schedules.Switch("night", true).Failed());
    EXPECT_FALSE(schedules.Add("night").Failed());
    {
        FailingAllocation const failure(1);
        EXPECT_TRUE(schedules.Switch("night", false).Failed());
    }
    EXPECT_TRUE(schedules.SynSchedule("night"));

    StringVector names;
    ASSERT_TRUE(schedules.GetScheduleNames(names));
    EXPECT_THAT(Texts(names), ElementsAre("night"));

    EXPECT_FALSE(schedules.Remove("night").Failed());
    EXPECT_TRUE(schedules.Remove("night").Failed());
    EXPECT_TRUE(schedules.Switch("night", true).Failed());
    EXPECT_FALSE(schedules.SynSchedule("night"));
    EXPECT_THAT(events.Take(),
                ElementsAre("night stopped", "night started", "night started", "night deleted"));
}
