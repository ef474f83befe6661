#include "framework/snmp_service.h"

// The library's configuration must come before its other headers.
#include <net-snmp/net-snmp-config.h>
//
#include <net-snmp/net-snmp-includes.h>

#include <clocale>
#include <string>

#include "framework/base/global_locks.h"

namespace KelvaneFramework {
namespace {

constexpr char kApplicationName[] = "";

// The library's TLS code makes its index folder whatever the switches say, but cannot in here.
constexpr char kNoFolder[] = "/dev/null";

// No configuration files, no signals, and no state on disk.
constexpr int kSwitchesOn[] = {
    NETSNMP_DS_LIB_DONT_READ_CONFIGS,       NETSNMP_DS_LIB_ALARM_DONT_USE_SIG,
    NETSNMP_DS_LIB_DONT_PERSIST_STATE,      NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD,
    NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE,
};

bool started KF_GUARDED_BY(globalLock<GlobalLock::Snmp>()) = false;

void switchOn(int which) KF_REQUIRES(globalLock<GlobalLock::Snmp>()) {
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, which, 1);
}

// Left to itself, init_snmp reads every MIB, complains on standard error and changes the locale.
void initializeUnnoticed(const std::string& hostLocale)
    KF_REQUIRES(globalLock<GlobalLock::Snmp>()) {
  netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
  netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIBDIRS, "");
  set_persistent_directory(kNoFolder);
  init_snmp(kApplicationName);
  std::setlocale(LC_CTYPE, hostLocale.c_str());
}

}  // namespace

bool startSnmp() {
  const SLock lock(globalLock<GlobalLock::Snmp>());
  if (started) return true;
  const std::string hostLocale = std::setlocale(LC_CTYPE, nullptr);

  SOCK_STARTUP;
  for (const int which : kSwitchesOn) switchOn(which);
  initializeUnnoticed(hostLocale);
  snmp_disable_syslog();
  snmp_disable_filelog();
  snmp_disable_stderrlog();
  snmp_disable_calllog();
  snmp_disable_log();
  switchOn(NETSNMP_DS_LIB_QUICK_PRINT);
  if (usmUser* user = usm_create_user()) usm_add_user(user);
  started = true;
  return true;
}

void stopSnmp() {
  const SLock lock(globalLock<GlobalLock::Snmp>());
  if (!started) return;
  snmp_close_sessions();
  snmp_shutdown(kApplicationName);
  SOCK_CLEANUP;
  started = false;
}

}  // namespace KelvaneFramework
