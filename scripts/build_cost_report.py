"""Prints the figures of a clean build that scripts/build-cost just made."""
import json
import os
import shlex
import subprocess
import sys

build_dir, jobs = sys.argv[1], sys.argv[2]
wall, user, system = (float(x) for x in open(os.path.join(build_dir, "time.txt")).read().split())

commands = json.load(open(os.path.join(build_dir, "compile_commands.json")))
commands.sort(key=lambda entry: entry["file"])
units = len(commands)


def preprocessed_lines(entry):
    """Lines of the unit as the compiler reads it, without the precompiled header."""
    args = shlex.split(entry["command"])
    kept, skip = [], False
    for index, arg in enumerate(args):
        if skip:
            skip = False
            continue
        precompiled = arg == "-include" and "cmake_pch" in args[index + 1]
        if precompiled or arg == "-o":
            skip = True
            continue
        if arg in ("-c", "-Winvalid-pch"):
            continue
        kept.append(arg)
    kept += ["-E", "-P", "-o", "-"]
    out = subprocess.run(kept, cwd=entry["directory"], capture_output=True, text=True, errors="replace")
    return sum(1 for line in out.stdout.splitlines() if line.strip())


# A fixed sample: every n-th unit in file order, about forty in all.
step = max(1, units // 40)
sample = commands[::step]
lines = [preprocessed_lines(entry) for entry in sample]
mean_lines = sum(lines) / len(lines)

costs = []
for line in open(os.path.join(build_dir, ".ninja_log")):
    if line.startswith("#"):
        continue
    start, end, _mtime, output, _hash = line.rstrip("\n").split("\t")
    if output.endswith(".o") or output.endswith(".gch"):
        costs.append((int(end) - int(start), output))
costs.sort(reverse=True)

print(f"clean build, {jobs} jobs, compiler cache off")
print(f"  wall time        {wall / 60:6.1f} min")
print(f"  CPU time         {(user + system) / 3600:6.2f} h (user {user / 3600:.2f} h, system {system / 3600:.2f} h)")
print(f"  compiled units   {units}")
print(f"  mean preprocessed lines of {len(sample)} sampled units: {mean_lines:,.0f}")
print(f"  units x mean lines: {units * mean_lines / 1e6:,.0f} M")
print("  ten costliest units (wall seconds):")
for ms, output in costs[:10]:
    print(f"    {ms / 1000:6.1f}  {output}")
