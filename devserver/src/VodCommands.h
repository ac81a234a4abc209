#pragma once

#include "Answer.h"

#include <optional>
#include <string>

namespace devsrv {

class Store;
class Streams;

// Video on demand: the price question "vode", the purchase "voda", and on
// the education network the title bar's views and rating "advi" and the
// grade "advr".
class VodCommands {
public:
    VodCommands(Store &store, Streams &streams);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

private:
    Answer titleRequest(const std::string &code, const std::string &rest, const RequestInfo &info);
    Answer titleInfo(const std::string &rest);
    Answer grade(const std::string &rest, const RequestInfo &info);

    Store &m_store;
    Streams &m_streams;
};

} // namespace devsrv
