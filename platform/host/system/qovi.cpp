#include "host/system/qovi.h"

void Core::Qovi::FormatError(Xml::Document const& reply, Xml::Node const& node)
{
    node.AppendElement("error").AppendCopy(reply.FirstElement());
}
