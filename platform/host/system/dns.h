#pragma once

#include "host/log/status.h"
#include "host/system/singleton.h"
#include "host/values/pointer_vector.h"
#include "host/values/string_vector.h"

namespace Dns {

struct Rule {
    CString Address() const { return address; }

    String address;
};

class Manager : public Core::Singleton<Manager> {
public:
    explicit Manager(StringVector addresses) : addresses_(std::move(addresses)) {}

    ReturnT GetNameServers(AutoPVector<Rule>& servers) const;

private:
    StringVector addresses_;
};

} // namespace Dns
