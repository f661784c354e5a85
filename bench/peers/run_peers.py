#!/usr/bin/python3
"""The peer benchmark in one run: builds bin/hvxPeersBench, writes the canned
answers, starts nginx on a free loopback port, checks that every client reads
the same, times every row and client in a fresh process of its own, measures
the peak memory of each in another, stops nginx and prints one table, then
the breakdown of the export answer by value kind.

    /usr/bin/python3 bench/peers/run_peers.py [--build-dir DIR] [--no-build]
        [--rounds 3] [--repetitions 3] [--min-time 0.5]
        [--breakdown-min-time 0.2 | --no-breakdown] [--calls 10]

Every round times every row and client again, each in a fresh process, the
rows and the clients of a row in an order rotated by one, so that a passing
load spreads over all clients. Median and mean are over the repetitions of
all rounds (9 by default); cv is their standard deviation over the mean.

Every row runs twice: with glibc's heap thresholds as a fresh process has
them, and fixed (FIXED_HEAP below), since a client that allocates much per
call may run at either of two speeds as they fall. The breakdown runs with the
heap fixed: it times the same export call against answers that hold one kind
of value alone (about 714 values in the same 500 records), each in turns with
the 500 records without values, in the same process; a kind's figure is the
median over the repetitions of its time less that of the records alone.
Their answers are small, so their repetitions are shorter by default; a short
run for iterating: --rounds 1 --repetitions 2 --min-time 0.3
--breakdown-min-time 0.1.
"""

import argparse
import ctypes
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import answers  # noqa: E402

NGINX = "/usr/sbin/nginx"

# glibc's malloc moves its mmap and trim thresholds after the mapped blocks a
# process freed, so that the same calls may run with the heap trimmed and
# grown again, or large blocks mapped anew, every call or not, as the
# process's history falls. Fixed: nothing under 32 MiB is mapped and the heap
# is never trimmed, so every call reuses what the one before freed.
FIXED_HEAP = {"GLIBC_TUNABLES": "glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432"}
CLIENT_TITLES = {"toolkit": "toolkit typed call", "gsoap": "gSOAP generated", "curl": "libcurl + pugixml"}

# The static module refuses POST with 405; error_page turns that into an
# internal GET of the same file, answered 200 on the same connection with
# its Content-Length. A request with the wrong SOAPAction gets 404.
NGINX_CONF = """daemon off;
master_process off;
worker_processes 1;
pid {dir}/nginx.pid;
error_log {dir}/error.log;
events {{ worker_connections 64; }}
http {{
  log_format peers '$connection $connection_requests $status $request_uri';
  access_log {dir}/access.log peers buffer=64k flush=100ms;
  client_body_temp_path {dir}/body;
  proxy_temp_path {dir}/proxy;
  fastcgi_temp_path {dir}/fastcgi;
  uwsgi_temp_path {dir}/uwsgi;
  scgi_temp_path {dir}/scgi;
  keepalive_timeout 300;
  keepalive_requests 10000000;
  sendfile on;
  open_file_cache max=16;
  server_tokens off;
  types {{ }}
  default_type "text/xml; charset=utf-8";
  server {{
    listen 127.0.0.1:{port};
    root {dir}/www;
    location ~ /Browse\\.svc$ {{
      if ($http_soapaction !~ "/16/01/Browse/GetTablesRequest\\"?$") {{ return 404; }}
      error_page 405 =200 $uri;
    }}
    location ~ /DataExport\\.svc$ {{
      if ($http_soapaction !~ "/16/01/DataExport/GetRecordAttributesByRefRequest\\"?$") {{ return 404; }}
      error_page 405 =200 $uri;
    }}
    location / {{ return 404; }}
  }}
}}
"""


def die_with_parent():
    """Runs in nginx's process: a driver that dies takes nginx along."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, 15)  # PR_SET_PDEATHSIG, SIGTERM


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Nginx:
    """nginx serving the canned answers from its own temporary prefix."""

    def __init__(self, folder):
        self.folder = folder
        self.port = free_port()
        with open(os.path.join(folder, "nginx.conf"), "w") as out:
            out.write(NGINX_CONF.format(dir=folder, port=self.port))
        self.process = subprocess.Popen(
            [NGINX, "-p", folder, "-e", os.path.join(folder, "error.log"), "-c", os.path.join(folder, "nginx.conf")],
            stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.stop()
                    raise SystemExit("nginx did not start:\n" + self.error_log())
                time.sleep(0.05)
        self.url = "http://127.0.0.1:%d" % self.port

    def error_log(self):
        try:
            with open(os.path.join(self.folder, "error.log")) as log:
                return log.read()
        except OSError:
            return ""

    def access_lines(self):
        """Lines of the access log so far (it is flushed every 100 ms)."""
        time.sleep(0.3)
        with open(os.path.join(self.folder, "access.log")) as log:
            return log.read().splitlines()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def build(build_dir):
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if not os.path.exists(cache):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    with open(cache) as lines:
        settings = dict(line.strip().split("=", 1) for line in lines if line[:1].isalpha() and "=" in line)
    if settings.get("CMAKE_BUILD_TYPE:STRING") != "Release" or settings.get("HVX_SANITIZE:BOOL") == "ON":
        print("warning: %s is not a plain Release build: the figures do not show what users get" % build_dir,
              file=sys.stderr)
    subprocess.run(["cmake", "--build", build_dir, "-j3", "--target", "hvxPeersBench"], check=True)


def run(command, env=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, **env) if env else None)
    if result.returncode != 0:
        raise SystemExit("%s failed:\n%s%s" % (" ".join(command), result.stdout, result.stderr))
    return result.stdout


def rotated(items, by):
    by %= len(items)
    return items[by:] + items[:by]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-release"))
    parser.add_argument("--no-build", action="store_true", help="use the program as it is")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--repetitions", type=int, default=3, help="per round")
    parser.add_argument("--min-time", type=float, default=0.5, help="seconds per repetition")
    parser.add_argument("--breakdown-min-time", type=float, default=0.2,
                        help="seconds per repetition of a breakdown row")
    parser.add_argument("--no-breakdown", action="store_true", help="leave the breakdown by value kind out")
    parser.add_argument("--calls", type=int, default=10, help="calls of a peak memory run")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build_dir)
    if not args.no_build:
        build(build_dir)
    program = os.path.join(build_dir, "bin", "hvxPeersBench")
    if not os.path.exists(program):
        raise SystemExit("%s was not built (bash scripts/install-deps.sh installs what it needs)" % program)
    if not os.access(NGINX, os.X_OK):
        raise SystemExit("%s is missing (bash scripts/install-deps.sh installs it)" % NGINX)

    # The program names the rows and clients; answers.py has a title and an answer for each row.
    pairs = [name.split("/")[:2] for name in run([program, "--url=-", "--benchmark_list_tests"]).split()]
    breakdown = [] if args.no_breakdown else answers.BREAKDOWN
    rows = [row for row in dict.fromkeys(row for row, _ in pairs) if row in breakdown or
            row not in answers.BREAKDOWN]
    # What is timed: a row, with glibc's heap thresholds as they fall or fixed. The main rows run both
    # ways; the breakdown's rows run with the heap fixed, so that each kind's figure is its own work.
    main_units = [(row, fixed) for row in rows if row not in answers.BREAKDOWN for fixed in (False, True)]
    kind_units = [(row, True) for row in rows if row in breakdown]
    clients = list(dict.fromkeys(client for _, client in pairs))
    titles = {row: title for row, _, title, _ in answers.ROWS}

    folder = tempfile.mkdtemp(prefix="hvx-peers-")
    nginx = None
    try:
        sizes = {line.split()[0]: int(line.split()[1]) for line in
                 run([sys.executable, os.path.join(HERE, "answers.py"), os.path.join(folder, "www")]).splitlines()}
        nginx = Nginx(folder)
        print(run([program, "--url=" + nginx.url, "--check"]), end="")

        times = {(unit, client): [] for unit in main_units + kind_units for client in clients}
        for round_ in range(args.rounds):
            for unit in rotated(main_units + kind_units, round_):
                row, fixed = unit
                min_time = args.breakdown_min_time if unit in kind_units else args.min_time
                for client in rotated(clients, round_):
                    output = run([program, "--url=" + nginx.url, "--benchmark_filter=^%s/%s/" % (row, client),
                                  "--benchmark_repetitions=%d" % args.repetitions,
                                  "--benchmark_min_time=%g" % min_time, "--benchmark_format=json"],
                                 FIXED_HEAP if fixed else None)
                    runs = [b for b in json.loads(output)["benchmarks"] if b["run_type"] == "iteration"]
                    failed = [b for b in runs if b.get("error_occurred")]
                    if failed or not runs:
                        raise SystemExit("%s/%s: %s" % (row, client, failed[0]["error_message"] if failed
                                                        else "no repetition ran"))
                    times[unit, client] += runs
                    print("timed %s/%s%s (round %d)" % (row, client, ", heap fixed" if fixed else "", round_ + 1),
                          file=sys.stderr)

        peaks = {}
        for unit in main_units:
            row, fixed = unit
            for client in clients:
                before = len(nginx.access_lines())
                # A program inherits the size of the process that ran exec as its ru_maxrss: a shell
                # forks it, so that it starts from the shell's size, not from the driver's.
                words = run(["/bin/sh", "-c", '"$@"; exit $?', "sh", program, "--url=" + nginx.url,
                             "--peak=%s/%s" % (row, client), "--calls=%d" % args.calls],
                            FIXED_HEAP if fixed else None).split()
                base, peak, hwm = (int(words[i]) / 1024 for i in (1, 3, 5))
                if abs(peak - hwm) > 1:
                    raise SystemExit("%s/%s: ru_maxrss %.1f MiB but VmHWM %.1f MiB" % (row, client, peak, hwm))
                peaks[unit, client] = base, peak
                lines = nginx.access_lines()[before:]
                connections = {line.split()[0] for line in lines}
                if len(lines) != args.calls or len(connections) != 1 or any(line.split()[2] != "200"
                                                                            for line in lines):
                    raise SystemExit("%s/%s: %d calls went over %d connections, not %d over one"
                                     % (row, client, len(lines), len(connections), args.calls))
    finally:
        if nginx:
            nginx.stop()
        shutil.rmtree(folder, ignore_errors=True)

    versions = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\\n", "nginx", "gsoap",
                               "libcurl4-openssl-dev", "libpugixml-dev"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout.split("\n")
    print("\n%d round(s) x %d repetitions of %g s; peak of %d calls in a fresh process; %s"
          % (args.rounds, args.repetitions, args.min_time, args.calls, ", ".join(v for v in versions if v)))
    header = "%-40s %-9s %-19s %10s %10s %6s %10s %12s %16s" % (
        "row", "answer", "client", "median ms", "mean ms", "cv %", "cpu ms", "faults/call", "peak MiB (base)")
    print(header)
    print("-" * len(header))
    for unit in main_units:
        row, fixed = unit
        label, size = ("  the same, heap fixed", "") if fixed else (titles[row], size_text(sizes[row]))
        for client in clients:
            runs = times[unit, client]
            real = [b["real_time"] for b in runs]
            base, peak = peaks[unit, client]
            print("%-40s %-9s %-19s %10.3f %10.3f %6.1f %10.3f %12.1f %9.1f (%.1f)" % (
                label, size, CLIENT_TITLES.get(client, client), statistics.median(real), statistics.mean(real),
                cv(real), statistics.median(b["cpu_time"] for b in runs),
                statistics.median(b["faults"] for b in runs), peak, base))
            label = size = ""
    print("heap fixed: %s\n  glibc maps no block under 32 MiB and never trims the heap, close to where its own "
          "thresholds go once a process has\n  freed a large mapped block; the other lines run as a fresh process "
          "falls." % " ".join("%s=%s" % item for item in FIXED_HEAP.items()))
    if kind_units:
        print_breakdown([row for row, _ in kind_units], clients, titles, sizes,
                        {(row, client): runs for ((row, fixed), client), runs in times.items() if fixed}, args)


def cv(real):
    """Standard deviation over the mean, in per cent."""
    return 100 * statistics.stdev(real) / statistics.mean(real) if len(real) > 1 else 0


def print_breakdown(kinds, clients, titles, sizes, times, args):
    """Each kind's time less the records' alone, per client; the toolkit against the others. `times` are
    those with the heap fixed."""
    records = {c: statistics.median(b["records_ms"] for row in kinds for b in times[row, c]) for c in clients}
    net = {(row, c): statistics.median(b["kind_ms"] - b["records_ms"] for b in times[row, c])
           for row in kinds for c in clients}
    counts = answers.breakdown_values()
    print("\nWhere the time of the export goes: each kind's values alone in the same %d records, timed in turns "
          "with the records alone and less their time (median ms per call), the heap fixed; %d round(s) x %d "
          "repetitions of %g s" % (answers.EXPORT_RECORDS, args.rounds, args.repetitions, args.breakdown_min_time))
    header = "%-22s %6s %9s %s %7s %13s %13s %15s" % (
        "kind", "values", "answer",
        " ".join("%10s" % ("%s ms" % CLIENT_TITLES.get(c, c).split()[0]) for c in clients), "cv %",
        "toolkit/curl", "toolkit/gSOAP", "toolkit-curl ms")
    print(header)
    print("-" * len(header))

    def line(label, values, size, figures, spread=""):
        ratios = ["%13.2f" % (figures["toolkit"] / figures[other]) if figures[other] > 0 else "%13s" % "-"
                  for other in ("curl", "gsoap")]
        print("%-22s %6s %9s %s %7s %s %15.3f" % (
            label, values, size, " ".join("%10.3f" % figures[c] for c in clients), spread, " ".join(ratios),
            figures["toolkit"] - figures["curl"]))

    line("records alone", 0, size_text(sizes["export-none"]), records)
    for row in kinds:
        # The spread of the kind's own times, the largest of the clients'.
        spread = max(cv([b["kind_ms"] for b in times[row, c]]) for c in clients)
        line(titles[row], counts[row], size_text(sizes[row]), {c: net[row, c] for c in clients}, "%.1f" % spread)
    print("-" * len(header))
    line("records + the kinds", sum(counts[row] for row in kinds), "",
         {c: records[c] + sum(net[row, c] for row in kinds) for c in clients})
    if times.get(("export10k", clients[0])):
        line("the export as one call", answers.EXPORT_RECORDS * answers.VALUES_PER_RECORD,
             size_text(sizes["export10k"]),
             {c: statistics.median(b["real_time"] for b in times["export10k", c]) for c in clients},
             "%.1f" % max(cv([b["real_time"] for b in times["export10k", c]]) for c in clients))


def size_text(size):
    return "%.1f MiB" % (size / 2 ** 20) if size >= 2 ** 20 else "%.0f KiB" % (size / 1024) if size >= 1024 \
        else "%d B" % size


if __name__ == "__main__":
    main()
