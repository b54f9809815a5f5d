#!/usr/bin/env bash
# Two PostgreSQL nodes under Patroni in synchronous mode, with one etcd, on loopback, in a
# private folder under /tmp; for the automatic failover test.
#
# Sourced by ./k7 test: patroni_start exports K7_PATRONI_PORTS ("p1,p2": the nodes' ports),
# K7_PATRONI_DATA ("dir1,dir2": their data folders, in the same order) and K7_PATRONI_API
# (Patroni's REST ports), or K7_PATRONI_SKIP with the reason it could not start; patroni_stop
# removes everything. Run on its own as root, it starts the pair, runs the given command with
# those variables (and K7_PG_USER/K7_PG_PASSWORD) and stops the pair:
#   tests/support/patroni.sh ctest -R tst_autofailover_pg

patroni_dir=""
patroni_pids=()

# A loopback port nobody listens on (./k7 has the same one).
patroni_free_port() {
  local p
  for p in $(shuf -i 40000-60000 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

# patroni_node_config NAME PGPORT APIPORT ETCDPORT PASSWORD
patroni_node_config() {
  local name=$1 pgport=$2 api=$3 etcd=$4 pw=$5 bin
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  cat <<EOF
scope: k7test
name: $name
restapi:
  listen: 127.0.0.1:$api
  connect_address: 127.0.0.1:$api
etcd3:
  hosts: 127.0.0.1:$etcd
log:
  level: INFO
bootstrap:
  dcs:
    ttl: 10
    loop_wait: 1
    retry_timeout: 4
    maximum_lag_on_failover: 1048576
    # A crashed primary is failed over at once rather than restarted in place.
    primary_start_timeout: 0
    # Only a synchronous standby may be promoted: a commit the program was told of is on it.
    synchronous_mode: true
    postgresql:
      use_pg_rewind: true
      use_slots: true
      parameters:
        wal_level: replica
        hot_standby: "on"
        wal_log_hints: "on"
        max_wal_senders: 10
        max_replication_slots: 10
        full_page_writes: "off"
  initdb:
    - encoding: UTF8
    - locale: C.UTF-8
postgresql:
  listen: 127.0.0.1:$pgport
  connect_address: 127.0.0.1:$pgport
  data_dir: $patroni_dir/$name
  bin_dir: $bin
  pgpass: $patroni_dir/$name.pgpass
  authentication:
    superuser:
      username: k7
      password: $pw
    replication:
      username: replicator
      password: $pw
    rewind:
      username: k7
      password: $pw
  parameters:
    unix_socket_directories: $patroni_dir
  pg_hba:
    - local all all trust
    - host all all 127.0.0.1/32 scram-sha-256
    - host replication replicator 127.0.0.1/32 scram-sha-256
EOF
}

# True once Patroni's REST port answers 200 on PATH.
patroni_api_ok() {
  curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$1$2" 2>/dev/null | grep -q '^200$'
}

patroni_start() {
  local why
  if [ "$(id -u)" != 0 ]; then why="not root: Patroni runs PostgreSQL as the postgres user"
  elif ! command -v patroni >/dev/null || ! command -v etcd >/dev/null; then
    why="patroni or etcd is not installed"
  elif ! command -v curl >/dev/null; then why="curl is not installed"
  fi
  if [ -n "${why:-}" ]; then export K7_PATRONI_SKIP="$why"; return 1; fi
  patroni_dir=$(mktemp -d /tmp/k7patroni.XXXXXX)
  chown postgres "$patroni_dir"
  local pw=${K7_PG_PASSWORD:-k7secret} ec ep p1 p2 a1 a2
  ec=$(patroni_free_port) && ep=$(patroni_free_port) && p1=$(patroni_free_port) &&
    p2=$(patroni_free_port) && a1=$(patroni_free_port) && a2=$(patroni_free_port) ||
    { export K7_PATRONI_SKIP="no free loopback ports"; return 1; }
  runuser -u postgres -- etcd --name k7 --data-dir "$patroni_dir/etcd" \
    --listen-client-urls "http://127.0.0.1:$ec" --advertise-client-urls "http://127.0.0.1:$ec" \
    --listen-peer-urls "http://127.0.0.1:$ep" --initial-advertise-peer-urls "http://127.0.0.1:$ep" \
    --initial-cluster "k7=http://127.0.0.1:$ep" --initial-cluster-state new \
    >"$patroni_dir/etcd.log" 2>&1 &
  patroni_pids+=($!)
  local i
  for i in $(seq 1 50); do
    curl -s "http://127.0.0.1:$ec/health" 2>/dev/null | grep -q true && break
    sleep 0.2
  done
  patroni_node_config node1 "$p1" "$a1" "$ec" "$pw" >"$patroni_dir/node1.yml"
  patroni_node_config node2 "$p2" "$a2" "$ec" "$pw" >"$patroni_dir/node2.yml"
  chown postgres "$patroni_dir"/node*.yml
  runuser -u postgres -- patroni "$patroni_dir/node1.yml" >"$patroni_dir/node1.log" 2>&1 &
  patroni_pids+=($!)
  # The second node copies the first once that one leads.
  for i in $(seq 1 150); do patroni_api_ok "$a1" /primary && break; sleep 0.2; done
  runuser -u postgres -- patroni "$patroni_dir/node2.yml" >"$patroni_dir/node2.log" 2>&1 &
  patroni_pids+=($!)
  for i in $(seq 1 300); do patroni_api_ok "$a2" /sync && break; sleep 0.2; done
  if ! patroni_api_ok "$a1" /primary || ! patroni_api_ok "$a2" /sync; then
    export K7_PATRONI_SKIP="the Patroni pair did not come up (logs in $patroni_dir)"
    return 1
  fi
  export K7_PATRONI_PORTS="$p1,$p2" K7_PATRONI_API="$a1,$a2"
  export K7_PATRONI_DATA="$patroni_dir/node1,$patroni_dir/node2"
  echo "k7: Patroni pair (synchronous) on 127.0.0.1:$p1,$p2, etcd on $ec"
}

patroni_stop() {
  [ -n "$patroni_dir" ] || return 0
  local pid n d
  # Patroni stops its PostgreSQL on SIGTERM; etcd goes last.
  for n in 2 1; do
    pid=${patroni_pids[$n]:-}
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  done
  for n in 1 2; do
    pid=${patroni_pids[$n]:-}
    [ -n "$pid" ] && timeout 30 tail --pid="$pid" -f /dev/null 2>/dev/null
  done
  for d in "$patroni_dir"/node1 "$patroni_dir"/node2; do
    [ -f "$d/postmaster.pid" ] &&
      runuser -u postgres -- "$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)/pg_ctl" \
        -D "$d" -m immediate -w stop >/dev/null 2>&1
  done
  pid=${patroni_pids[0]:-}
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && timeout 10 tail --pid="$pid" -f /dev/null
  rm -rf "$patroni_dir"
  patroni_dir=""
  patroni_pids=()
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  trap patroni_stop EXIT
  patroni_start || { echo "k7: $K7_PATRONI_SKIP" >&2; exit 1; }
  export K7_PG_USER=${K7_PG_USER:-k7} K7_PG_PASSWORD=${K7_PG_PASSWORD:-k7secret}
  "$@"
fi
