#include "commands/commands.h"
#include "commands/families.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_DEFAULT_ = "default";
constexpr CString ARG_IPUI_ = "ipui";
constexpr CString ARG_NUMBER_ = "number";

class ShowList : public Show<Sip> {
public:
    using Attach = bool (Sip::*)(CString const&, Xml::Node const&) const;

    ShowList(Manager const& manager, Sip& sip, Declaration const& declaration, Attach attach)
        : Show(sip, declaration), manager_(manager), attach_(attach)
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_ID_, Util::StringListMaker(manager_, &Manager::GetSipIds),
                               Behaviour::OPEN);
    }

    void Execute(Request const& request, Response& response) const override
    {
        (object_.*attach_)(request.Get(ARG_ID_), response.Node());
    }

private:
    Manager const& manager_;
    Attach attach_;
};

struct ShowOrloSipLines : Show<Sip> {
    explicit ShowOrloSipLines(Sip& sip)
        : Show(sip, {.name = "sip-lines", .sortKey = 4, .help = "show SIP line status"})
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        object_.AttachStatusTo(CString::Nil(), response.Node());
    }
};

struct ShowOrloTryDial : Show<Sip> {
    explicit ShowOrloTryDial(Sip& sip)
        : Show(sip, {.name = "try-dial", .sortKey = 7, .help = "show try-dial number"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_IPUI_,
                               Util::StringListMaker(object_, &Sip::GetTryDialPhoneIdentifiers),
                               Behaviour::OPEN)
             << Argument::String(ARG_NUMBER_);
    }

    void Execute(Request const& request, Response& response) const override
    {
        object_.AttachTryDialTo(response.Node(), request.Get(ARG_IPUI_), request.Get(ARG_NUMBER_))
            .Ignore();
    }
};

struct ShowOrloTryDialExt : Show<Sip> {
    explicit ShowOrloTryDialExt(Sip& sip)
        : Show(sip, {.name = "try-dial-ext", .sortKey = 9, .help = "show try-dial extended number"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_NUMBER_, "{phone number}");
    }

    void Execute(Request const& request, Response& response) const override
    {
        object_.AttachTryDialExtTo(response.Node(), request.Get(ARG_NUMBER_)).Ignore();
    }
};

struct ShowOrloSipProfiles : Show<Sip> {
    explicit ShowOrloSipProfiles(Sip& sip)
        : Show(sip, {.name = "sip-profiles", .sortKey = 13, .help = "show SIP profiles"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::Keyword(ARG_DEFAULT_)];
    }

    void Execute(Request const& request, Response& response) const override
    {
        if (request.Has(ARG_DEFAULT_)) {
            Sip::AttachDefaultProfileTo(response.Node()).Ignore();
        } else if (object_.ListProfiles(response.Node()) == Sip::STILL_FETCHING) {
            response.ContinueLater();
        }
    }

    void Continue(Request const& request, Response& response) const override
    {
        Execute(request, response);
    }
};

struct ShowOrloBlacklist : ShowList {
    ShowOrloBlacklist(Manager const& manager, Sip& sip)
        : ShowList(manager, sip,
                   {.name = "blacklist", .sortKey = 14, .help = "show SIP line blacklist"},
                   &Sip::AttachLineBlacklistTo)
    {}
};

struct ShowOrloWhitelist : ShowList {
    ShowOrloWhitelist(Manager const& manager, Sip& sip)
        : ShowList(manager, sip,
                   {.name = "whitelist", .sortKey = 15, .help = "show SIP line whitelist"},
                   &Sip::AttachLineWhitelistTo)
    {}
};

} // namespace

bool RegisterSipLinesShow(Module& module, Sip& sip)
{
    return Register<ShowOrloSipLines>(module, sip);
}

bool RegisterTryDialShow(Module& module, Sip& sip)
{
    return Register<ShowOrloTryDial, ShowOrloTryDialExt>(module, sip);
}

bool RegisterSipListsShow(Module& module, Manager& manager, Sip& sip)
{
    return Register<ShowOrloSipProfiles>(module, sip) &&
           Register<ShowOrloBlacklist, ShowOrloWhitelist>(module, manager, sip);
}

} // namespace Orlo::Command
