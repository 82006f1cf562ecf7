#!/usr/bin/env python3
"""End-to-end runs of quorvane-batch: files in, files out, exit codes and
messages, checked against libjpeg's own djpeg and cjpeg where they exist.

usage: batch_test.py QUORVANE_BATCH SAMPLE.jpg [BatchTest|ScannerInputTest]...
(ScannerInputTest needs the source manager, which comes with the editor.)
"""
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BATCH = SAMPLE = None


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(*arguments):
    return subprocess.run([BATCH, *arguments], capture_output=True, text=True)


def bmp_pixels(path):
    """(width, height, rows top-down as RGB bytes) of a 24-bit bottom-up BMP."""
    data = read(path)
    assert data[:2] == b"BM"
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    assert struct.unpack_from("<H", data, 28)[0] == 24
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride: offset + (height - 1 - y) * stride + width * 3]
        rows.append(bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i])))
    return width, height, b"".join(rows)


def ppm_pixels(data):
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P6"
    return int(parts[1]), int(parts[2]), parts[4]


def write_ppm(path, width, height, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + pixels)


SANE_TEST_CONFIG = "/etc/sane.d/test.conf"


def scanner_ready():
    """SANE's test device, scanimage and our source manager in the batch tool's private folder."""
    return (os.path.exists(SANE_TEST_CONFIG) and shutil.which("scanimage") is not None
            and os.path.exists(os.path.join(os.path.dirname(BATCH), "..", "libexec", "quorvane", "TWAIN_32.DLL")))


def scanimage(env):
    """scanimage's page; the test backend's reader thread can deadlock scanimage
    itself when it ends a frame, so a run that does not finish is tried again."""
    for _ in range(3):
        try:
            return subprocess.run(["scanimage", "-d", "test:0", "--format=pnm"], capture_output=True, check=True,
                                  env=env, timeout=10).stdout
        except subprocess.TimeoutExpired:
            pass
    raise AssertionError("scanimage did not finish three times")


class InFolder(unittest.TestCase):
    """A test with a folder of its own."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quorvane-batch-")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)


class BatchTest(InFolder):
    def test_help_lists_the_usage(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("Usage: quorvane-batch INPUT OUTPUT", result.stdout)
        self.assertIn("--select", result.stdout)

    @unittest.skipUnless(shutil.which("djpeg"), "djpeg is not installed")
    def test_jpeg_to_bmp_decodes_as_djpeg_does(self):
        result = run(SAMPLE, self.path("out.bmp"))
        self.assertEqual(result.returncode, 0, result.stderr)
        reference = subprocess.run(["djpeg", "-ppm", SAMPLE], capture_output=True, check=True).stdout
        self.assertEqual(bmp_pixels(self.path("out.bmp")), ppm_pixels(reference))

    @unittest.skipUnless(shutil.which("cjpeg"), "cjpeg is not installed")
    def test_bmp_to_jpeg_encodes_as_cjpeg_does(self):
        self.assertEqual(run(SAMPLE, self.path("in.bmp")).returncode, 0)
        width, height, pixels = bmp_pixels(self.path("in.bmp"))
        write_ppm(self.path("in.ppm"), width, height, pixels)
        reference = subprocess.run(["cjpeg", "-quality", "90", "-baseline", self.path("in.ppm")],
                                   capture_output=True, check=True).stdout
        result = run(self.path("in.bmp"), self.path("out.JPG"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(self.path("out.JPG")), reference)

    def test_bmp_round_trip_and_selection_rule(self):
        self.assertEqual(run(SAMPLE, self.path("a.bmp")).returncode, 0)
        result = run(self.path("a.bmp"), self.path("b.bmp"), "--select", "120,90,20,30")
        self.assertEqual(result.returncode, 0)
        self.assertIn("Nothing selected. Selecting all.", result.stderr)
        self.assertEqual(read(self.path("a.bmp")), read(self.path("b.bmp")))

    def test_filters_run_in_order_and_repeat_with_a_seed(self):
        runs = []
        for name in ("a.bmp", "b.bmp"):
            result = run(SAMPLE, self.path(name), "--select", "10,10,300,200", "--seed", "77",
                         "--filter", "noise-add", "--filter", "sharpness-increase", "--feather", "255,0,0")
            self.assertEqual(result.returncode, 0, result.stderr)
            runs.append(read(self.path(name)))
        self.assertEqual(runs[0], runs[1])
        self.assertEqual(run(SAMPLE, self.path("c.bmp"), "--select", "10,10,300,200", "--seed", "78",
                             "--filter", "noise-add").returncode, 0)
        self.assertNotEqual(read(self.path("c.bmp")), runs[0])

    def test_statistics_go_to_standard_output(self):
        result = run(SAMPLE, self.path("s.bmp"), "--filter", "grayscale", "--statistics")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Dimensions: 640 X 480\n", result.stdout)
        self.assertNotIn("\r", result.stdout)

    def test_a_flat_image_cannot_be_optimized(self):
        self.assertEqual(run(SAMPLE, self.path("flat.bmp"), "--feather", "0,0,0", "--filter", "black-and-white",
                             "--select", "0,0,9,9", "--filter", "black-and-white").returncode, 0)
        result = run(self.path("flat.bmp"), self.path("out.bmp"), "--select", "1,1,5,5", "--filter", "optimize")
        self.assertEqual(result.returncode, 1)
        self.assertIn("Floating point division by zero.", result.stderr)
        self.assertFalse(os.path.exists(self.path("out.bmp")))

    def test_resize_doubles_pixels_and_smooths_only_an_enlargement(self):
        result = run(SAMPLE, self.path("small.bmp"), "--select", "100,100,119,109", "--filter", "crop")
        self.assertEqual(result.returncode, 0, result.stderr)
        width, height, pixels = bmp_pixels(self.path("small.bmp"))
        self.assertEqual((width, height), (20, 10))

        # A selection made before the resize is replaced by the whole image.
        result = run(self.path("small.bmp"), self.path("doubled.bmp"), "--select", "2,2,5,5", "--resize", "40,20")
        self.assertEqual(result.returncode, 0, result.stderr)
        doubled = bmp_pixels(self.path("doubled.bmp"))
        expected = b"".join(pixels[3 * (y // 2 * width + x // 2): 3 * (y // 2 * width + x // 2) + 3]
                            for y in range(20) for x in range(40))
        self.assertEqual(doubled, (40, 20, expected))

        # A resize that ends the work is written a band of rows at a time, as
        # it is made; an option after it makes the resized picture whole
        # first. Both give the same file, also over many bands.
        for size in ("40,20", "1501,3001", "7,2900"):
            with self.subTest(size=size):
                banded = run(self.path("small.bmp"), self.path("banded.bmp"), "--resize", size)
                self.assertEqual(banded.returncode, 0, banded.stderr)
                whole = run(self.path("small.bmp"), self.path("whole.bmp"), "--resize", size, "--select", "0,0,0,0")
                self.assertEqual(whole.returncode, 0, whole.stderr)
                self.assertEqual(read(self.path("banded.bmp")), read(self.path("whole.bmp")))

        # With smooth, the mean pass runs exactly when either side grows.
        cases = [("40,20", True), ("40,8", True), ("10,5", False), ("20,10", False)]
        for size, grows in cases:
            with self.subTest(size=size):
                smooth = run(self.path("small.bmp"), self.path("smooth.bmp"), "--resize", size + ",smooth")
                self.assertEqual(smooth.returncode, 0, smooth.stderr)
                plain = ["--resize", size] + (["--filter", "noise-remove"] if grows else [])
                result = run(self.path("small.bmp"), self.path("plain.bmp"), *plain)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(bmp_pixels(self.path("smooth.bmp")), bmp_pixels(self.path("plain.bmp")))

    def test_refusals_and_errors_leave_the_output_alone(self):
        with open(self.path("keep.bmp"), "wb") as f:
            f.write(b"precious")
        with open(self.path("broken.bmp"), "wb") as f:
            f.write(b"BM" + b"\0" * 40)
        cases = [
            ((self.path("missing.bmp"), self.path("keep.bmp")), 1, "Cannot open file"),
            ((self.path("broken.bmp"), self.path("keep.bmp")), 1, "BMP"),
            ((self.path("picture.jpeg"), self.path("keep.bmp")), 1, "You must specify a BMP or JPG file."),
            ((SAMPLE, self.path("out.png")), 1, "You must specify a .BMP or .JPG file. example: MyPic.bmp"),
            ((SAMPLE,), 2, "give one INPUT and one OUTPUT file"),
            ((SAMPLE, self.path("x.bmp"), "--select", "1,2,3"), 2, "--select takes"),
            ((SAMPLE, self.path("x.bmp"), "--resize", "0,20"), 2, "--resize takes"),
            ((SAMPLE, self.path("x.bmp"), "--resize", "20,10,sharp"), 2, "--resize takes"),
            ((SAMPLE, self.path("x.bmp"), "--filter", "no-such-filter"), 2, "unknown filter no-such-filter"),
            ((SAMPLE, self.path("x.bmp"), "--bogus"), 2, "unknown option --bogus"),
        ]
        for arguments, status, message in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertEqual(read(self.path("keep.bmp")), b"precious")
        self.assertFalse(os.path.exists(self.path("out.png")))
        self.assertFalse(os.path.exists(self.path("x.bmp")))


class OutDirTest(InFolder):
    """--out-dir: the same options on every input, past the ones that fail."""

    def setUp(self):
        super().setUp()
        self.assertEqual(run(SAMPLE, self.path("a.bmp")).returncode, 0)
        shutil.copy(SAMPLE, self.path("c.jpg"))
        with open(self.path("broken.bmp"), "wb") as f:
            f.write(b"BM" + b"\0" * 40)

    def test_every_input_gets_the_options_and_a_bad_one_is_one_line(self):
        options = ("--select", "10,10,300,200", "--filter", "invert-all")
        inputs = [self.path(name) for name in ("a.bmp", "broken.bmp", "c.jpg", "missing.jpg")]
        result = run("--out-dir", self.path("out"), *inputs, *options)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 2, result.stderr)
        self.assertTrue(any(line.startswith("quorvane-batch: " + inputs[1] + ": ") for line in lines), lines)
        self.assertTrue(any(line.startswith("quorvane-batch: " + inputs[3] + ": ") for line in lines), lines)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["a.bmp", "c.jpg"])
        for name in ("a.bmp", "c.jpg"):
            self.assertEqual(run(self.path(name), self.path("single-" + name), *options).returncode, 0)
            self.assertEqual(read(os.path.join(self.path("out"), name)), read(self.path("single-" + name)), name)

        many = [self.path("many%d.bmp" % i) for i in range(6)]
        for path in many:
            shutil.copy(self.path("a.bmp"), path)
        result = run("--out-dir", self.path("many"), *many, "--filter", "grayscale")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(len(os.listdir(self.path("many"))), 6)

    def test_an_output_that_would_replace_an_input_or_an_earlier_output_is_refused(self):
        os.mkdir(self.path("other"))
        shutil.copy(self.path("a.bmp"), self.path("other/a.bmp"))
        original = read(self.path("a.bmp"))
        result = run("--out-dir", self.folder, self.path("a.bmp"), "--filter", "invert-all")
        self.assertEqual(result.returncode, 1)
        self.assertIn("would replace the input", result.stderr)
        self.assertEqual(read(self.path("a.bmp")), original)

        result = run("--out-dir", self.path("out"), self.path("a.bmp"), self.path("other/a.bmp"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.strip(), "quorvane-batch: %s: its output %s would replace that of %s"
                         % (self.path("other/a.bmp"), os.path.join(self.path("out"), "a.bmp"), self.path("a.bmp")))
        self.assertEqual(read(os.path.join(self.path("out"), "a.bmp")), original)

    def test_arguments_that_cannot_work_are_refused(self):
        with open(self.path("file"), "wb") as f:
            f.write(b"x")
        cases = [
            (("--out-dir", self.path("out")), "give at least one INPUT"),
            (("--out-dir", self.path("out"), "scanner:"), "scanner: cannot be an INPUT"),
            (("--out-dir", self.path("file"), self.path("a.bmp")), "cannot make the folder"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)

    def test_a_terminal_sees_the_progress_on_one_line(self):
        def on_terminal(*arguments):
            """The exit status and what standard error, a terminal, showed."""
            main, secondary = pty.openpty()
            process = subprocess.Popen([BATCH, *arguments], stderr=secondary, stdout=subprocess.DEVNULL)
            os.close(secondary)
            seen = b""
            while True:
                try:
                    chunk = os.read(main, 4096)
                except OSError:  # the terminal closed with the program
                    break
                if not chunk:
                    break
                seen += chunk
            os.close(main)
            return process.wait(), seen

        status, seen = on_terminal("--out-dir", self.path("out"), self.path("a.bmp"), self.path("c.jpg"))
        self.assertEqual(status, 0)
        self.assertIn(b"\rquorvane-batch: 2 of 2 files", seen)
        self.assertTrue(seen.endswith(b"\r\x1b[K"), seen)
        self.assertNotIn(b"\n", seen)
        # One file: the options run beside the line that follows them.
        status, seen = on_terminal(self.path("a.bmp"), self.path("one.bmp"), "--filter", "invert-all")
        self.assertEqual((status, re.sub(rb"\r(quorvane-batch: \d+%)?\x1b\[K", b"", seen)), (0, b""))
        self.assertEqual(run(self.path("a.bmp"), self.path("two.bmp"), "--filter", "invert-all").returncode, 0)
        self.assertEqual(read(self.path("one.bmp")), read(self.path("two.bmp")))


class ScannerInputTest(InFolder):
    """The scanner: input through our source manager and SANE's test device."""

    def configure_test_scanner(self, **changes):
        """A private SANE configuration with only the test device, keys of its test.conf changed."""
        folder = self.path("sane")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "dll.conf"), "w") as f:
            f.write("test\n")
        with open(SANE_TEST_CONFIG) as system, open(os.path.join(folder, "test.conf"), "w") as config:
            for line in system:
                key = line.split(" ")[0].replace("-", "_")
                config.write(f"{line.split(' ')[0]} {changes[key]}\n" if key in changes else line)
        return dict(os.environ, SANE_CONFIG_DIR=folder)

    def test_scanner_input_saves_the_page_scanimage_gives(self):
        if not scanner_ready():
            self.skipTest("SANE's test device or our source manager is missing")
        env = self.configure_test_scanner(mode="Color", test_picture='"Color pattern"')
        result = subprocess.run([BATCH, "scanner:", self.path("page.bmp"), "--filter", "invert-all"],
                                capture_output=True, text=True, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        page = scanimage(env)
        width, height, pixels = ppm_pixels(page.replace(b"# SANE data follows\n", b""))
        self.assertEqual(bmp_pixels(self.path("page.bmp")), (width, height, bytes(255 - b for b in pixels)))

    def test_a_jammed_scanner_gives_no_file_and_says_why(self):
        if not scanner_ready():
            self.skipTest("SANE's test device or our source manager is missing")
        env = self.configure_test_scanner(read_status_code='"SANE_STATUS_JAMMED"')
        result = subprocess.run([BATCH, "scanner:", self.path("page.bmp")], capture_output=True, text=True, env=env)
        self.assertEqual(result.returncode, 1)
        self.assertIn("The paper is jammed in the document feeder.", result.stderr)
        self.assertFalse(os.path.exists(self.path("page.bmp")))


if __name__ == "__main__":
    BATCH, SAMPLE = sys.argv[1], sys.argv[2]
    result = unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2, exit=False).result
    # 77 when all that ran passed but some tests could not run: CTest shows it as skipped.
    sys.exit(1 if not result.wasSuccessful() else 77 if result.skipped else 0)
