#!/usr/bin/python3
"""Lists the GoogleTest cases of a test run that skipped, each with the
reason it gave, from the XML reports the test programs write into
<build>/gtest-reports (hvx_add_test_suite). ctest counts a skip as a pass,
so without this list a case that did not run is not seen.

    list-skipped.py <reports folder> <what ran, for the heading>

Exits with 1 when the folder holds no readable report: then nothing could
be said about skips.
"""

import glob
import os
import sys
import xml.etree.ElementTree as ET


def skipped_cases(folder):
    """(case, reason) of every skipped case, and the number of reports read."""
    found, read = [], 0
    for report in sorted(glob.glob(os.path.join(folder, "**", "*.xml"), recursive=True)):
        try:
            cases = list(ET.parse(report).iter("testcase"))
        except ET.ParseError as error:
            print("unreadable report %s: %s" % (report, error))
            continue
        read += 1
        for case in cases:
            if case.get("result") != "skipped":
                continue
            reason = case.find("skipped")
            lines = (reason.get("message", "") if reason is not None else "").strip().splitlines()
            # The first line names the source line of the skip; the reason follows.
            text = " ".join(line.strip() for line in lines[1:]) or "(no reason given)"
            found.append(("%s.%s" % (case.get("classname"), case.get("name")), text))
    return found, read


def main():
    folder, what = sys.argv[1], sys.argv[2]
    found, read = skipped_cases(folder)
    if not read:
        print("== SKIPPED in %s: unknown, no GoogleTest report in %s" % (what, folder))
        return 1
    if not found:
        print("== SKIPPED in %s: none" % what)
        return 0
    print("== SKIPPED in %s: %d case%s (ctest counts them as passed)"
          % (what, len(found), "" if len(found) == 1 else "s"))
    for case, reason in sorted(found):
        print("   SKIPPED %s: %s" % (case, reason))
    return 0


if __name__ == "__main__":
    sys.exit(main())
