#!/usr/bin/env python3
"""The installation as a user gets it.

usage: installation_test.py staged|package BUILD_FOLDER SAMPLE.jpg

staged:  installs the build into a staging folder (DESTDIR) and runs the
         installed programs from there, then validates the desktop entry, the
         AppStream metadata, the icons and the manual pages it installed.
package: builds the Debian package, checks its control fields and contents,
         and runs lintian on it.
Exits 77 (skipped) when a tool it needs is not installed.
"""
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile

MODE, BUILD, SAMPLE = sys.argv[1:4]
PREFIX = "usr/local"
ID = "org.quorvane.quorvane"


def need(*tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        sys.exit(77)


def run(*command, env=None, check=True):
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    if check and result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(command)}\n{result.stdout}{result.stderr}")
    return result


def expect(condition, message):
    if not condition:
        sys.exit("FAILED: " + message)


def without_twain_folder():
    env = dict(os.environ)
    env.pop("QUORVANE_TWAIN_DIR", None)
    return env


def check_programs(root, work):
    """The installed quorvane-batch works on a picture, and finds the source
    manager and its SANE helper in its private folder (not the build's)."""
    batch = os.path.join(root, PREFIX, "bin", "quorvane-batch")
    out, reference = os.path.join(work, "out.bmp"), os.path.join(work, "reference.bmp")
    run(batch, SAMPLE, out, "--filter", "invert-all", env=without_twain_folder())
    run(os.path.join(BUILD, "tools", "quorvane-batch"), SAMPLE, reference, "--filter", "invert-all")
    with open(out, "rb") as installed, open(reference, "rb") as built:
        expect(installed.read() == built.read(), "the installed quorvane-batch gives another picture than the build's")

    # With SANE configured to find no device, the source manager loads, starts
    # its helper and reports that no scanner is there; without the manager the
    # layer would say it cannot load it, without the helper that it cannot
    # open it.
    sane = os.path.join(work, "sane")
    os.mkdir(sane)
    open(os.path.join(sane, "dll.conf"), "w").close()
    env = without_twain_folder()
    env["SANE_CONFIG_DIR"] = sane
    scan = run(batch, "scanner:", os.path.join(work, "scan.bmp"), env=env, check=False)
    expect(scan.returncode == 1, f"a scan without a scanner exits with {scan.returncode}")
    for failure in ("Unable to load Source Manager", "Unable to open Source Manager"):
        expect(failure not in scan.stderr,
               "the installed quorvane-batch does not find its source manager or its helper:\n" + scan.stderr)
    expect("No image arrived from the scanner." in scan.stderr, "unexpected scan failure:\n" + scan.stderr)

    editor = run(os.path.join(root, PREFIX, "bin", "quorvane"), "--help")
    expect(editor.stdout.startswith("Usage: quorvane [FILE]"), "quorvane --help: " + editor.stdout)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    expect(header[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG")
    return struct.unpack(">II", header[16:24])


def check_desktop_files(root):
    share = os.path.join(root, PREFIX, "share")
    desktop = os.path.join(share, "applications", ID + ".desktop")
    result = run("desktop-file-validate", desktop)
    expect("error" not in result.stdout and "warning" not in result.stdout, "desktop entry: " + result.stdout)
    with open(desktop) as f:
        entry = f.read().splitlines()
    for line in ("Exec=quorvane %f", "MimeType=image/bmp;image/jpeg;"):
        expect(line in entry, "desktop entry lacks " + line)
    # The metadata, and that it names an installed desktop entry.
    run("appstreamcli", "validate-tree", "--no-net", "--strict", os.path.join(root, PREFIX))

    icons = os.path.join(share, "icons", "hicolor")
    expect(png_size(os.path.join(icons, "48x48", "apps", "quorvane.png")) == (48, 48), "the PNG icon is not 48 x 48")
    with open(os.path.join(icons, "scalable", "apps", "quorvane.svg")) as f:
        expect("<svg" in f.read(), "the scalable icon is not an SVG")


def check_manuals(root):
    """Each page (made from --help) renders without a complaint from man."""
    for program in ("quorvane", "quorvane-batch"):
        page = os.path.join(root, PREFIX, "share", "man", "man1", program + ".1.gz")
        rendered = run("man", "--warnings", "-E", "UTF-8", "-l", page, env=dict(os.environ, MANWIDTH="80"))
        expect(rendered.stderr == "", f"man {program}: {rendered.stderr}")
        with gzip.open(page, "rt") as f:
            expect(r"\-\-help" in f.read(), f"the manual page of {program} lacks --help")


def staged():
    need("desktop-file-validate", "appstreamcli", "man")
    with tempfile.TemporaryDirectory(prefix="quorvane-install-") as work:
        root = os.path.join(work, "root")
        run("cmake", "--install", BUILD, env=dict(os.environ, DESTDIR=root))
        check_programs(root, work)
        check_desktop_files(root)
        check_manuals(root)


def package():
    need("cpack", "dpkg-deb", "dpkg-shlibdeps", "file", "lintian")
    with tempfile.TemporaryDirectory(prefix="quorvane-package-") as work:
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", work)
        architecture = run("dpkg", "--print-architecture").stdout.strip()
        deb = os.path.join(work, f"quorvane_3.2.4_{architecture}.deb")
        expect(os.path.exists(deb), "no " + os.path.basename(deb) + " in " + str(os.listdir(work)))

        fields = run("dpkg-deb", "--field", deb).stdout
        print(fields)
        control = dict(line.split(": ", 1) for line in fields.splitlines() if line and not line.startswith(" "))
        for name, value in {"Package": "quorvane", "Version": "3.2.4", "Architecture": architecture,
                            "Section": "graphics"}.items():
            expect(control.get(name) == value, f"{name}: {control.get(name)}, not {value}")
        expect("@" in control.get("Maintainer", ""), "no maintainer address")
        expect(control.get("Description", "").startswith("image editor"), "description: " + control.get("Description", ""))
        # Computed from the shared libraries of the programs and of the source manager.
        depends = control.get("Depends", "")
        for library in ("libc6", "libjpeg62-turbo", "libqt6widgets6", "libqt6svg6", "libsane1"):
            expect(library in depends, f"Depends lacks {library}: {depends}")

        contents = run("dpkg-deb", "--contents", deb).stdout
        for path in ("./usr/bin/quorvane", "./usr/bin/quorvane-batch", "./usr/libexec/quorvane/TWAIN_32.DLL",
                     "./usr/libexec/quorvane/quorvane-sane",
                     f"./usr/share/applications/{ID}.desktop", f"./usr/share/metainfo/{ID}.metainfo.xml",
                     "./usr/share/icons/hicolor/48x48/apps/quorvane.png",
                     "./usr/share/icons/hicolor/scalable/apps/quorvane.svg",
                     "./usr/share/man/man1/quorvane.1.gz", "./usr/share/man/man1/quorvane-batch.1.gz",
                     "./usr/share/doc/quorvane/copyright", "./usr/share/doc/quorvane/changelog.gz"):
            expect(f" {path}\n" in contents, path + " is not in the package")

        lintian = run("lintian", "--fail-on", "error", deb, check=False)
        print(lintian.stdout + lintian.stderr)
        expect(lintian.returncode == 0, "lintian reports errors")


{"staged": staged, "package": package}[MODE]()
