#!/usr/bin/env bash
# A private Firebird server for the tests and the bench, run as the current user: its own
# configuration (a free loopback port), security database, lock and temporary folders, all
# under DIR; no system service is touched. Prints "READY PORT" once it takes connections and
# stops the server when its input closes, so a test that dies leaves no server behind.
#   firebird-server.sh DIR [USER PASSWORD]
set -euo pipefail
dir="$1"
user="${2:-SYSDBA}"
password="${3:-pinewheel}"

engine=""
for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
  if [ -d "$d/plugins" ]; then engine="$d"; fi
done
server=/usr/sbin/firebird
if [ -z "$engine" ] || [ ! -x "$server" ] || ! command -v isql-fb > /dev/null; then
  echo "firebird-server.sh: the Firebird server is not installed (scripts/setup-deps installs it)" >&2
  exit 1
fi

mkdir -p "$dir/root/intl" "$dir/lock" "$dir/tmp"
for f in plugins UDF lib firebird.msg plugins.conf; do
  if [ -e "$engine/$f" ]; then ln -sfn "$engine/$f" "$dir/root/$f"; fi
done
# The character sets' module is refused when it is reached through a link out of the root.
cp "$engine/intl/libfbintl.so" "$dir/root/intl/"
cp "$engine/intl/fbintl.conf" "$dir/root/intl/"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
# Names of its own for the local IPC, so it never meets the system's server or the embedded
# engines of other programs.
cat > "$dir/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $dir/security3.fdb
TempDirectories = $dir/tmp
IpcName = KEYSTEAD_TEST_$port
RemotePipeName = keystead_test_$port
UdfAccess = None
CONF
: > "$dir/root/databases.conf"
export FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"

# The security database is a new, empty database with one user; the engine makes its tables
# when the first user is created (embedded, so no password is needed yet).
if [ ! -f "$dir/security3.fdb" ]; then
  printf "create database '%s';\ncreate user %s password '%s' using plugin Srp;\ncommit;\nquit;\n" \
    "$dir/security3.fdb" "$user" "${password//\'/\'\'}" | isql-fb -q -user SYSDBA > "$dir/isql.log" 2>&1 || {
    cat "$dir/isql.log" >&2
    exit 1
  }
fi

"$server" > "$dir/server.log" 2>&1 < /dev/null &
pid=$!
# The server may take its time over a shutdown with attachments left; its files are thrown
# away anyway, so after a few seconds it is killed.
stop() {
  kill -TERM "$pid" 2> /dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}
trap stop EXIT

# Ready once the port takes a connection; a limit for a broken set-up, not a pause.
for _ in $(seq 1 600); do
  if ! kill -0 "$pid" 2> /dev/null; then
    echo "firebird-server.sh: the server ended at once:" >&2
    cat "$dir/server.log" "$dir/root/firebird.log" >&2 2> /dev/null || true
    exit 1
  fi
  if (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then
    echo "READY $port"
    cat > /dev/null
    exit 0
  fi
  sleep 0.05
done
echo "firebird-server.sh: the server did not take connections on port $port" >&2
exit 1
