#include "core/program.h"

#include "host/io/file.h"

bool Orlo::WriteMaintenanceConfig(CString const& path, bool debug)
{
    Io::ConfigFile file(path);
    file << "app.skip_syslog=0" << Io::Endl;
    file << "sip.auto_init=0" << Io::Endl;
    file << "dect.pincode=" << DEFAULT_BASE_PIN_ << Io::Endl;
    file << "app.backtrace=" << (debug ? 2 : 0) << Io::Endl;
    file << "app.loglevel=" << (debug ? 4 : 2) << Io::Endl;
    file << "db.locale=en_US.utf8" << Io::Endl;
    file << "fxs.country=RU" << Io::Endl;
    return file.Close();
}
