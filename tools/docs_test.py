#!/usr/bin/python3
"""The recipes of the user documentation work right after the two commands of the README.

A recipe is a code block of README.md or docs/*.md (lines indented by four spaces, or fenced).
After `bash tools/demo.sh` (which builds only the main job, in build/release, configured with
PLV_BENCH=OFF) and `bash tools/test.sh` nothing else is built, so:
- a program a recipe runs (or keeps in a variable) from a build folder is built by a recipe line before it
  in the same file, by its target (`cmake --build <folder> ... --target <program>`), unless it
  is the main job;
- every build of a recipe names its targets and caps its compile jobs (`-j`), as the machine's
  cores are shared;
- a benchmark target is built only in a folder that a recipe line before it configured with
  `-DPLV_BENCH=ON`.

    docs_test.py <source folder>
"""
import pathlib
import re
import shlex
import sys

BUILT_BY_THE_COMMANDS = {"plvhost"}


def code_lines(text):
    """The lines of the file's code blocks, with their line numbers."""
    lines = text.split("\n")
    fenced = False
    previous_blank = True
    in_block = False
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            yield number, line
            continue
        if line.startswith("    ") and (in_block or previous_blank):
            in_block = True
            yield number, line[4:]
        elif line.strip():
            in_block = False
        previous_blank = not line.strip()


def benchmarks(source):
    text = (source / "bench" / "CMakeLists.txt").read_text()
    return set(re.findall(r"plv_bench\((\w+)", text))


def commands(line):
    """The shell commands of a line, each as its words (comments dropped)."""
    try:
        words = shlex.split(line, comments=True)
    except ValueError:
        return []
    out, current = [], []
    for word in words:
        if word in ("&&", "||", ";", "|", "&"):
            if current:
                out.append(current)
            current = []
        else:
            current.append(word)
    if current:
        out.append(current)
    return out


def folder_of(path):
    path = path.replace("$PWD/", "")
    match = re.match(r"(build/[\w.-]+)", path)
    return match.group(1) if match else None


def check(path, bench_targets):
    faults = []
    built = {}  # (folder, target) -> line
    bench_folders = set()
    for number, line in code_lines(path.read_text()):
        where = f"{path.name}:{number}"
        for words in commands(line):
            if words[:2] == ["cmake", "--build"]:
                folder = folder_of(words[2]) if len(words) > 2 else None
                if "--target" not in words:
                    faults.append(f"{where}: a build with no target builds every test: {line.strip()}")
                if "-j" not in words and not any(w.startswith("-j") and w[2:].isdigit() for w in words):
                    faults.append(f"{where}: a build with no cap on its compile jobs: {line.strip()}")
                if "--target" in words:
                    for target in words[words.index("--target") + 1:]:
                        if target.startswith("-"):
                            break
                        built[(folder, target)] = number
                        if target in bench_targets and folder not in bench_folders:
                            faults.append(f"{where}: {target} is a benchmark, and {folder} was not "
                                          f"configured with -DPLV_BENCH=ON before it")
                continue
            if words[0] == "cmake" and "-B" in words:
                folder = folder_of(words[words.index("-B") + 1])
                if "-DPLV_BENCH=ON" in words:
                    bench_folders.add(folder)
                elif "-DPLV_BENCH=OFF" in words:
                    bench_folders.discard(folder)
                continue
            # The program a command runs, and paths kept in variables for a later command.
            named = dict.fromkeys([words[0]] + [w for w in words if re.match(r"^\w+=", w)])
            for word in named:
                value = word.split("=", 1)[1] if re.match(r"^\w+=", word) else word
                value = value.replace("$PWD/", "")
                match = re.match(r"^(build/[\w.-]+)/([\w./-]*/)?([\w-]+)$", value)
                if not match or "*" in value:
                    continue
                folder, program = match.group(1), match.group(3)
                if program in BUILT_BY_THE_COMMANDS:
                    continue
                if (folder, program) not in built:
                    faults.append(f"{where}: {value} is run, but no recipe before it builds it "
                                  f"(cmake --build {folder} -j N --target {program})")
    return faults


def main():
    source = pathlib.Path(sys.argv[1])
    files = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    bench_targets = benchmarks(source)
    faults = []
    for path in files:
        faults += check(path, bench_targets)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"the recipes of {len(files)} files build what they run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
