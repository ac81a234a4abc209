#pragma once

// Behaviour fixed per edition at build time (CMake options KTV_EDITION_*).
namespace Edition {

#ifdef KTV_EDITION_MIGRATION
// The service is retired: Logon hands the account over to the successor service.
inline constexpr bool kMigration = true;
#else
inline constexpr bool kMigration = false;
#endif

#ifdef KTV_EDITION_NO_TELEPHONY
inline constexpr bool kTelephony = false;
#else
inline constexpr bool kTelephony = true;
#endif

#ifdef KTV_EDITION_NO_NOW_ON
inline constexpr bool kNowOn = false;
#else
inline constexpr bool kNowOn = true;
#endif

#ifdef KTV_EDITION_NO_CARD_PAYMENTS
inline constexpr bool kCardPayments = false;
#else
inline constexpr bool kCardPayments = true;
#endif

#ifdef KTV_EDITION_ZELCOM
// The operator edition: thumbnails on port 9010, its own name on the most-viewed line.
inline constexpr bool kZelcom = true;
#else
inline constexpr bool kZelcom = false;
#endif

} // namespace Edition
