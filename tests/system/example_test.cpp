/*
 * Feeds the example's lines to the real host program on a fresh root and checks that the line
 * registers, the program ends with 0 and both configuration files hold the login.
 */
#include "support/host_program.h"
#include "support/module_test.h"

#include <fstream>
#include <sstream>

using testing::HasSubstr;

TEST(Example, TheReadmesLinesRegisterALineUnderTheRealHost)
{
    std::ostringstream lines;
    // Inserting an empty or missing file sets the stream's fail bit, so the assertion catches
    // either.
    ASSERT_TRUE(lines << std::ifstream(EXAMPLES_DIRECTORY "/first-line.txt").rdbuf());

    TemporaryRoot const root;
    HostProgram host(
        {HostProgram::Path(), "--root", root.Path("/"), "--daemon", TestHost::DaemonPath()});
    host.Send(lines.str());

    // The example's own pause may be too short for a busy machine.
    EXPECT_TRUE(Eventually([&host] {
        // The echoed word comes after the answer, so once it is seen the answer has been printed.
        host.Send("show orlo sip-lines\necho asked\n");
        return host.Await("asked\n") && CountOf(host.Output(), "<status>registered<") > 0;
    }));
    EXPECT_EQ(host.Finish(), 0) << host.Output();
    EXPECT_EQ(host.Errors(), "");
    EXPECT_THAT(root.Read("/var/run/orlo.conf"), HasSubstr("\nsip.lines[0].login=alice\n"));
    EXPECT_THAT(root.Read("/etc/startup-config"), HasSubstr("\norlo sip 1 login alice\n"));
}
