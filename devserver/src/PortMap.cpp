/*
 * Compile-time checks that mappedPort shifts each service port by base minus 80.
 */
#include "PortMap.h"

static_assert(devsrv::mappedPort(18080, 82) == 18082);
static_assert(devsrv::mappedPort(18080, 90) == 18090);
static_assert(devsrv::mappedPort(18080, 60) == 18060);
static_assert(devsrv::mappedPort(18080, 7999) == 25999);
