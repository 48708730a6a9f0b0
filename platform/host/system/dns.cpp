#include "host/system/dns.h"

#include "host/values/new.h"

ReturnT Dns::Manager::GetNameServers(AutoPVector<Rule>& servers) const
{
    servers.Clear();
    for (String const& address : addresses_) {
        Rule* const server = servers.Append(New<Rule>());
        if (server == nullptr || !server->address.Assign(address)) {
            return StatusLog("Dns::Manager", 0xCFFE0030);
        }
    }
    return {};
}
