#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what a package of Tavlin holds, as a distribution would ship it.

    check_package.py metainfo <metainfo file>
        appstreamcli's pedantic validation finds nothing to mend.
    check_package.py install <build folder> <source folder>
        An install staged with DESTDIR holds the program, the desktop entry, the metainfo, the
        document type, the man page and the icons where the desktop looks for them, and they
        name each other correctly.
    check_package.py sources <program> <source folder>
        Every program, script and build file says its licence; the man page names every option
        the program lists and the keys a keyboard user relies on; the README says what a user
        install needs to show in the desktop's menus.

Prints each problem and exits 1 when there is any.
"""
import configparser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

APP_ID = "com.morvanta.Tavlin"
PROGRAM = "tavlin"
ICON = "tavlin"
DOCUMENT_TYPE = "application/x-tavlin"
DOCUMENT_ICON = "application-x-tavlin"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The id keeps the capital that the desktop file's name shares with it, as reverse-DNS ids of
# desktop applications commonly do; appstreamcli notes that at pedantic level.
ALLOWED_ISSUES = ("cid-contains-uppercase-letter",)

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
problems = []


def problem(text):
    problems.append(text)
    print("FAIL:", text)


def appstream_issues(command):
    """Runs an appstreamcli validation; returns the issue lines it reports beyond the allowed."""
    run = subprocess.run(command, capture_output=True, text=True)
    lines = [line for line in run.stdout.splitlines() if line[:3] in ("E: ", "W: ", "I: ", "P: ")]
    unexpected = [line for line in lines if not any(" %s " % tag in line + " " for tag in ALLOWED_ISSUES)]
    if run.returncode != 0 and not unexpected:
        unexpected = ["appstreamcli exited with %d: %s%s" % (run.returncode, run.stdout, run.stderr)]
    return unexpected


def check_metainfo(path):
    for issue in appstream_issues(["appstreamcli", "validate", "--pedantic", "--strict", "--no-net", path]):
        problem("metainfo: " + issue)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def rgba_rows(path):
    sys.path.insert(0, os.path.join(SOURCE, "resources", "artwork"))
    from draw_pictures import read_png
    return read_png(path)[2]


def made_from(svg, png, size, scratch):
    """Whether png is svg rendered at size (a step of a few levels allowed per channel)."""
    rendered = os.path.join(scratch, "rendered.png")
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--keep-aspect-ratio",
                    "--output", rendered, svg], check=True)
    ours, theirs = rgba_rows(rendered), rgba_rows(png)
    return len(ours) == len(theirs) and all(
        abs(a - b) <= 8 for row_a, row_b in zip(ours, theirs) for a, b in zip(row_a, row_b))


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def check_install(build, source):
    with tempfile.TemporaryDirectory() as stage:
        env = dict(os.environ, DESTDIR=stage)
        run = subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], env=env,
                             capture_output=True, text=True)
        if run.returncode != 0:
            problem("cmake --install failed: " + run.stdout + run.stderr)
            return
        usr = os.path.join(stage, "usr")
        share = os.path.join(usr, "share")
        hicolor = os.path.join(share, "icons", "hicolor")

        # Where each file belongs.
        expected = [
            "bin/" + PROGRAM,
            "share/applications/%s.desktop" % APP_ID,
            "share/metainfo/%s.metainfo.xml" % APP_ID,
            "share/mime/packages/%s.xml" % DOCUMENT_ICON,
            "share/man/man1/%s.1" % PROGRAM,
            "share/icons/hicolor/scalable/apps/%s.svg" % ICON,
            "share/icons/hicolor/scalable/mimetypes/%s.svg" % DOCUMENT_ICON,
            "share/tavlin/iconPic.pct",
            "share/tavlin/helpbook.txt",
            "share/doc/tavlin/LICENSE",
        ]
        for size in ICON_SIZES:
            expected.append("share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, ICON))
            expected.append("share/icons/hicolor/%dx%d/mimetypes/%s.png" % (size, size, DOCUMENT_ICON))
        for relative in expected:
            if not os.path.isfile(os.path.join(usr, relative)):
                problem("not installed: /usr/" + relative)
        if not os.access(os.path.join(usr, "bin", PROGRAM), os.X_OK):
            problem("/usr/bin/%s is not executable" % PROGRAM)
        if sorted(os.listdir(os.path.join(usr, "bin"))) != [PROGRAM]:
            problem("bin holds %s, not only %s" % (os.listdir(os.path.join(usr, "bin")), PROGRAM))
        if os.path.exists(os.path.join(share, "applications", "tavlin.desktop")):
            problem("the desktop entry is still installed under its old name")

        # Each PNG has its folder's size and is the SVG rendered at it.
        with tempfile.TemporaryDirectory() as scratch:
            for context, name in (("apps", ICON), ("mimetypes", DOCUMENT_ICON)):
                svg = os.path.join(hicolor, "scalable", context, name + ".svg")
                if not os.path.isfile(svg):
                    continue
                ET.parse(svg)
                for size in ICON_SIZES:
                    png = os.path.join(hicolor, "%dx%d" % (size, size), context, name + ".png")
                    if not os.path.isfile(png):
                        continue
                    if png_size(png) != (size, size):
                        problem("%s is %s, not %dx%d" % (png, png_size(png), size, size))
                    elif not made_from(svg, png, size, scratch):
                        problem("%s is not %s rendered at %d (run resources/artwork/draw_pictures.py)"
                                % (png, svg, size))
        app_png = os.path.join(hicolor, "256x256", "apps", ICON + ".png")
        document_png = os.path.join(hicolor, "256x256", "mimetypes", DOCUMENT_ICON + ".png")
        if os.path.isfile(app_png) and os.path.isfile(document_png) and \
                open(app_png, "rb").read() == open(document_png, "rb").read():
            problem("the document icon is the application's")

        # The desktop entry starts the installed program and names the icon and document type.
        desktop_path = os.path.join(share, "applications", APP_ID + ".desktop")
        if os.path.isfile(desktop_path):
            run = subprocess.run(["desktop-file-validate", desktop_path], capture_output=True, text=True)
            if run.returncode != 0 or "error:" in run.stdout or "warning:" in run.stdout:
                problem("desktop-file-validate: " + run.stdout + run.stderr)
            entry = desktop_entry(desktop_path)
            wanted = {
                "Name": "Tavlin",
                "TryExec": PROGRAM,
                "Exec": PROGRAM + " %F",
                "Icon": ICON,
                "StartupNotify": "true",
                "StartupWMClass": "Tavlin",
            }
            for key, value in wanted.items():
                if entry.get(key) != value:
                    problem("desktop entry: %s=%s, not %s" % (key, entry.get(key), value))
            if DOCUMENT_TYPE not in entry.get("MimeType", "").split(";"):
                problem("desktop entry: MimeType does not name " + DOCUMENT_TYPE)

        # The document type is the one the entry opens and has an icon of its own.
        mime_path = os.path.join(share, "mime", "packages", DOCUMENT_ICON + ".xml")
        if os.path.isfile(mime_path):
            ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
            mime = ET.parse(mime_path).getroot().find("m:mime-type", ns)
            if mime is None or mime.get("type") != DOCUMENT_TYPE:
                problem("the MIME package does not declare " + DOCUMENT_TYPE)
            elif mime.find("m:icon", ns) is None or mime.find("m:icon", ns).get("name") != DOCUMENT_ICON:
                problem("the document type's icon is not " + DOCUMENT_ICON)

        # The metainfo names the installed desktop entry, program and document type, and its
        # screenshot is the README's picture.
        metainfo_path = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        if os.path.isfile(metainfo_path):
            component = ET.parse(metainfo_path).getroot()
            if component.findtext("id") != APP_ID:
                problem("metainfo: id is %s" % component.findtext("id"))
            launchable = component.findtext("launchable[@type='desktop-id']")
            if launchable != APP_ID + ".desktop":
                problem("metainfo: launchable is %s" % launchable)
            if component.findtext("provides/binary") != PROGRAM:
                problem("metainfo: binary is %s" % component.findtext("provides/binary"))
            if component.findtext("provides/mediatype") != DOCUMENT_TYPE:
                problem("metainfo: mediatype is %s" % component.findtext("provides/mediatype"))
            image = component.find("screenshots/screenshot[@type='default']/image")
            picture = os.path.join(source, "docs", "main-window.png")
            if image is None:
                problem("metainfo: no default screenshot")
            elif not (image.text or "").strip().endswith("/main-window.png"):
                problem("metainfo: the screenshot is not the README's picture: %s" % image.text)
            elif png_size(picture) != (int(image.get("width", 0)), int(image.get("height", 0))):
                problem("metainfo: the screenshot's size %sx%s is not docs/main-window.png's %s"
                        % (image.get("width"), image.get("height"), png_size(picture)))
            release = component.find("releases/release[@version='1.0.0']")
            if release is None or release.find("description") is None:
                problem("metainfo: no release notes for 1.0.0")

        # appstreamcli reads the installed tree as a software centre would.
        for issue in appstream_issues(["appstreamcli", "validate-tree", "--pedantic", "--strict",
                                       "--no-net", usr]):
            problem("installed tree: " + issue)


# The keys the man page's KEYS section names: each does what a keyboard user cannot do
# otherwise.
MAN_PAGE_KEYS = ("Space", "Ctrl+I", "Backspace", "Ctrl+Backspace", "Menu key", "Shift+F10",
                 "Ctrl+F", "F1")
SOURCE_SUFFIXES = (".cpp", ".h", ".py", ".sh", ".cmake", "CMakeLists.txt")


def man_sections(path):
    """The man page's sections as plain text, by name."""
    sections = {}
    name = None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            sections[name] = ""
            continue
        if name is None or line.startswith(".TP") or line.startswith(".PP"):
            continue
        for macro in (".BR ", ".B ", ".I ", ".IR "):
            if line.startswith(macro):
                line = line[len(macro):]
        line = line.replace("\\-", "-").replace("\\fB", "").replace("\\fR", "").replace('"', "")
        sections[name] += line + "\n"
    return sections


def check_sources(program, source):
    for folder, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                head = f.read(600)
            if not (name.endswith(SOURCE_SUFFIXES) or head.startswith(b"#!")):
                continue
            if b"SPDX-License-Identifier:" not in head:
                problem("%s has no SPDX-License-Identifier line" % os.path.relpath(path, source))

    sections = man_sections(os.path.join(source, "resources", PROGRAM + ".1"))
    run = subprocess.run([program, "--help"], capture_output=True, text=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    listed = []
    for line in run.stdout.splitlines():
        line = line.strip()
        if line.startswith("-"):
            listed += [word.strip(",") for word in line.split("  ")[0].split() if word.startswith("-")]
    if not listed:
        problem("%s --help lists no options: %s%s" % (program, run.stdout, run.stderr))
    options = sections.get("OPTIONS", "")
    for option in listed:
        if option not in options.split():
            problem("the man page's OPTIONS lack %s" % option)
    keys = sections.get("KEYS", "")
    for key in MAN_PAGE_KEYS:
        # A whole key: F1 is not F10, Backspace not Ctrl+Backspace.
        if not re.search(r"(?<![\w+])%s(?![\w+])" % re.escape(key), keys):
            problem("the man page's KEYS lack %s" % key)

    # The desktop hides an entry whose TryExec it cannot find on PATH: an install under the
    # user's home shows in the menus only with that bin folder on PATH.
    entry = desktop_entry(os.path.join(source, "resources", APP_ID + ".desktop"))
    readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    installing = readme.split("## Installing", 1)[-1].split("\n## ", 1)[0]
    if entry.get("TryExec"):
        for needed in ("~/.local/bin", "PATH", "TryExec"):
            if needed not in installing:
                problem("the README's install section does not say that a --prefix ~/.local "
                        "install needs ~/.local/bin on PATH (%s)" % needed)


if __name__ == "__main__":
    for tool in ("appstreamcli", "desktop-file-validate", "rsvg-convert"):
        if not shutil.which(tool):
            print("%s not found: run scripts/ensure-packages --test" % tool)
            sys.exit(1)
    if len(sys.argv) == 3 and sys.argv[1] == "metainfo":
        check_metainfo(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "install":
        check_install(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "sources":
        check_sources(sys.argv[2], sys.argv[3])
    else:
        print(__doc__)
        sys.exit(2)
    sys.exit(1 if problems else 0)
