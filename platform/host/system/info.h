#pragma once

#include "host/system/singleton.h"
#include "host/values/string.h"

namespace Core::System {

class Info : public Singleton<Info> {
public:
    // The texts must outlive the object.
    struct Facts {
        CString region;
        CString product;
        CString vendor;
        CString modelName;
        CString softwareVersion;
    };

    explicit Info(Facts const& facts) : facts_(facts) {}

    CString Region() const { return facts_.region; }
    CString Product() const { return facts_.product; }

    // False for a fact that is not known, too.
    [[nodiscard]] bool GetVendor(String& vendor) const;
    [[nodiscard]] bool GetModelName(String& name) const;
    [[nodiscard]] bool GetSoftwareVersion(String& version) const;

private:
    Facts facts_;
};

} // namespace Core::System
