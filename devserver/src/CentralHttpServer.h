#pragma once

#include <httplib.h>

namespace devsrv {

// The central server's HTTP side. Windows Media players append their options
// to a stream address with a second "?" ("/name?WMBufferTime=3000?WMReconnect=-1"),
// which a real publishing point takes but cpp-httplib refuses as a bad request
// line before any handler runs. This server reads every "?" of a request line
// after the first as "&", so such an address reaches its handler with its
// options as ordinary parameters; everything else is served as before.
class CentralHttpServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace devsrv
