"""The Windows release as scripts/release.sh wrote it, unpacked and checked:
what the zips hold, that they come out the same twice, each binary's format,
imports, size, version resource and debuglink, the authors' page, and that
the stripped plug-in still loads and plays in the stand-in host under Wine.

Run by tests/release/release_test.sh, which makes the release and passes the
folders in the environment: RELEASE_DIR and RELEASE_AGAIN_DIR (two runs of
scripts/release.sh), WIN32_DIR (standin.exe, version_info.exe), NATIVE_DIR
(optional: gifinfo and gifprep), SCRATCH.
"""
import html.parser
import os
import re
import struct
import subprocess
import unittest
import zipfile
import zlib

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
RELEASE_DIR = os.environ["RELEASE_DIR"]
RELEASE_AGAIN_DIR = os.environ["RELEASE_AGAIN_DIR"]
WIN32_DIR = os.environ["WIN32_DIR"]
NATIVE_DIR = os.environ.get("NATIVE_DIR", "")
SCRATCH = os.path.realpath(os.environ["SCRATCH"])

# What ships, beside the documentation and the licences.
BINARIES = ["gifstage.u32", "gifinfo.exe", "gifprep.exe"]
PLUGIN_LIMIT = 600 * 1024
# DLLs that every Windows has: a binary that imports only these needs no
# run-time of its own beside it.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll",
                "ole32.dll", "oleaut32.dll", "comdlg32.dll", "comctl32.dll", "version.dll", "shlwapi.dll",
                "psapi.dll", "winmm.dll", "ws2_32.dll", "uxtheme.dll"}


def project_version():
    with open(os.path.join(WIN32_DIR, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise AssertionError("no project version in the win32 build's cache")


VERSION = project_version()
NAME = "gifstage-%s-win32" % VERSION


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=120, **kwargs)


def wine_path(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def objdump(*args):
    result = run(["i686-w64-mingw32-objdump", *args])
    assert result.returncode == 0, result.stderr
    return result.stdout


def section(path, headers, name):
    """The bytes of a section, where objdump -h places it in the file."""
    match = re.search(r"^\s*\d+\s+%s\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)" % re.escape(name),
                      headers, re.M)
    assert match, "no section " + name
    size, offset = int(match.group(1), 16), int(match.group(2), 16)
    with open(path, "rb") as f:
        f.seek(offset)
        return f.read(size)


def unpack(zip_name):
    folder = os.path.join(SCRATCH, "unpacked", zip_name)
    with zipfile.ZipFile(os.path.join(RELEASE_DIR, zip_name + ".zip")) as z:
        z.extractall(folder)
    return folder


def pictures_in_authors_doc():
    with open(os.path.join(ROOT, "docs", "authors.md"), encoding="utf-8") as doc:
        return sorted(set(re.findall(r"!\[[^\]]*\]\(([^):]+)\)", doc.read())))


class Contents(unittest.TestCase):
    def test_the_zips_hold_what_ships_and_nothing_else(self):
        with zipfile.ZipFile(os.path.join(RELEASE_DIR, NAME + ".zip")) as z:
            names = sorted(z.namelist())
        licences = sorted("licences/" + f for f in os.listdir(os.path.join(ROOT, "licences")))
        expected = sorted(BINARIES + ["README.html", "LICENSE.txt"] + licences + pictures_in_authors_doc())
        self.assertEqual(names, expected)
        with zipfile.ZipFile(os.path.join(RELEASE_DIR, NAME + "-debug.zip")) as z:
            self.assertEqual(sorted(z.namelist()), sorted(b + ".debug" for b in BINARIES))

    def test_the_release_comes_out_the_same_twice(self):
        for zip_name in (NAME + ".zip", NAME + "-debug.zip"):
            with open(os.path.join(RELEASE_DIR, zip_name), "rb") as a, \
                    open(os.path.join(RELEASE_AGAIN_DIR, zip_name), "rb") as b:
                self.assertTrue(a.read() == b.read(), zip_name + " differs between two runs")

    def test_licences_name_what_is_linked_in(self):
        folder = unpack(NAME)
        with open(os.path.join(folder, "LICENSE.txt")) as f:
            self.assertIn("the gifstage developers", f.read())
        with open(os.path.join(folder, "licences", "README.txt")) as f:
            index = f.read()
        # The libraries whose code the link maps show in the binaries.
        for library in ("libstdc++", "libgcc", "MinGW-w64", "winpthreads", "CLI11", "zlib", "JSON for Modern C++",
                        "stb_image_write"):
            self.assertIn(library, index)
        for binary in BINARIES:
            self.assertIn(binary, index)
        for text in set(re.findall(r"[\w.-]+\.txt", index)):
            self.assertTrue(os.path.isfile(os.path.join(folder, "licences", text)) or text == "LICENSE.txt", text)


class Binaries(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = unpack(NAME)
        cls.debug_folder = unpack(NAME + "-debug")

    def test_each_is_32_bit_and_imports_only_windows_dlls(self):
        for binary in BINARIES:
            with self.subTest(binary):
                path = os.path.join(self.folder, binary)
                headers = objdump("-p", path)
                self.assertIn("file format pei-i386", headers)
                self.assertRegex(headers, r"Magic\s+010b\s+\(PE32\)")
                imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
                self.assertTrue(imports, "no imports read")
                self.assertEqual(imports - WINDOWS_DLLS, set())

    def test_each_is_stripped_and_names_its_debug_file(self):
        for binary in BINARIES:
            with self.subTest(binary):
                path = os.path.join(self.folder, binary)
                sections = objdump("-h", path)
                self.assertNotRegex(sections, r"\.debug_", binary + " carries its debug information")
                link = section(path, sections, ".gnu_debuglink")
                name_end = link.index(b"\0")
                self.assertEqual(link[:name_end].decode(), binary + ".debug")
                crc_at = (name_end + 4) & ~3
                (crc,) = struct.unpack_from("<I", link, crc_at)
                with open(os.path.join(self.debug_folder, binary + ".debug"), "rb") as debug:
                    self.assertEqual(crc, zlib.crc32(debug.read()))
                self.assertIn(".debug_info", objdump("-h", os.path.join(self.debug_folder, binary + ".debug")))

    def test_the_plugin_stays_small(self):
        size = os.path.getsize(os.path.join(self.folder, "gifstage.u32"))
        self.assertLess(size, PLUGIN_LIMIT)

    def test_windows_reads_the_version_resource(self):
        major, minor, patch = VERSION.split(".")
        for binary in BINARIES:
            with self.subTest(binary):
                result = run(["wine", os.path.join(WIN32_DIR, "version_info.exe"),
                              wine_path(os.path.join(self.folder, binary))])
                self.assertEqual(result.returncode, 0, result.stderr)
                fields = dict(line.rstrip("\r").split(" ", 1) for line in result.stdout.splitlines() if " " in line)
                four = "%s.%s.%s.0" % (major, minor, patch)
                self.assertEqual(fields.get("FILEVERSION"), four, result.stdout)
                self.assertEqual(fields.get("PRODUCTVERSION"), four)
                self.assertEqual(fields.get("FILETYPE"), "app" if binary.endswith(".exe") else "dll")
                self.assertEqual(fields.get("FileVersion"), VERSION)
                self.assertEqual(fields.get("ProductVersion"), VERSION)
                self.assertEqual(fields.get("ProductName"), "gifstage")
                self.assertEqual(fields.get("OriginalFilename"), binary)
                self.assertEqual(fields.get("LegalCopyright", "")[-len("the gifstage developers"):],
                                 "the gifstage developers")
                self.assertTrue(fields.get("FileDescription"))

    def test_the_windows_tools_report_the_version_and_run_alone(self):
        # From the unpacked folder, nothing of the build beside them.
        for tool in ("gifinfo", "gifprep"):
            with self.subTest(tool):
                result = run(["wine", os.path.join(self.folder, tool + ".exe"), "--version"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), "%s %s" % (tool, VERSION))

    @unittest.skipUnless(NATIVE_DIR, "no native build given")
    def test_the_tools_report_the_same_version(self):
        for tool in ("gifinfo", "gifprep"):
            with self.subTest(tool):
                result = run([os.path.join(NATIVE_DIR, "tools", tool, tool), "--version"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), "%s %s" % (tool, VERSION))


class _Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets, self.ids, self.title, self._in_title = [], set(), "", False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        for key in ("src", "href"):
            if attrs.get(key):
                self.targets.append(attrs[key])
        self._in_title = tag == "title"

    def handle_data(self, data):
        if self._in_title:
            self.title += data

    def handle_endtag(self, tag):
        self._in_title = False


class AuthorsPage(unittest.TestCase):
    def test_the_page_holds_the_doc_and_every_file_it_points_to(self):
        folder = unpack(NAME)
        with open(os.path.join(folder, "README.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertIn('<meta charset="utf-8">', page)
        links = _Links()
        links.feed(page)
        with open(os.path.join(ROOT, "docs", "authors.md"), encoding="utf-8") as doc:
            markdown = doc.read()
        self.assertEqual(links.title, markdown.splitlines()[0].lstrip("# "))
        headings = re.findall(r"^#{2,3} (.+)$", markdown, re.M)
        self.assertTrue(headings)
        for heading in headings:
            self.assertRegex(page, r"<h[23][^>]*>%s</h[23]>" % re.escape(html.escape(heading, quote=False)))
        self.assertIn("gifstage " + VERSION, page)
        pictures = 0
        for target in links.targets:
            with self.subTest(target):
                if re.match(r"^[a-z]+:", target):
                    continue  # a web address
                path, _, fragment = target.partition("#")
                if path:
                    self.assertTrue(os.path.isfile(os.path.join(folder, path)), path + " is not in the zip")
                    pictures += path.endswith(".png")
                if fragment and not path:
                    self.assertIn(fragment, links.ids)
        self.assertEqual(pictures, len(pictures_in_authors_doc()))


def three_colour_gif():
    """8 x 8, three frames of one colour each (red, green, blue), 200 ms each,
    looping: LZW codes of 3 bits, a Clear before every two pixels so that the
    table never grows past them."""
    def sub_blocks(data):
        return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"

    def frame(index):
        codes = []
        for _ in range(32):
            codes += [4, index, index]
        codes.append(5)
        bits = sum(code << (3 * i) for i, code in enumerate(codes))
        data = bits.to_bytes((3 * len(codes) + 7) // 8, "little")
        return (b"\x21\xf9\x04\x00" + struct.pack("<H", 20) + b"\x00\x00" +
                b"\x2c" + struct.pack("<HHHH", 0, 0, 8, 8) + b"\x00" + b"\x02" + sub_blocks(data))

    screen = b"GIF89a" + struct.pack("<HH", 8, 8) + b"\x81\x00\x00"
    palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0])
    looping = b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    return screen + palette + looping + frame(0) + frame(1) + frame(2) + b"\x3b"


def bmp_pixel(path, x, y):
    with open(path, "rb") as f:
        bmp = f.read()
    offset, = struct.unpack_from("<I", bmp, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", bmp, 18)
    assert bits == 24, bits
    stride = (width * 3 + 3) & ~3
    row = height - 1 - y if height > 0 else y
    b, g, r = bmp[offset + row * stride + x * 3: offset + row * stride + x * 3 + 3]
    return r, g, b


def standin(library, commands):
    """The stand-in host's exit status and log, a line each."""
    result = run(["wine", os.path.join(WIN32_DIR, "standin.exe"), wine_path(library)] + commands)
    return result.returncode, [line.rstrip("\r") for line in result.stdout.splitlines()], result.stderr


class StrippedPluginPlays(unittest.TestCase):
    def test_the_host_reads_the_same_catalogue_and_exports_as_from_the_build(self):
        def catalogue(library):
            status, log, errors = standin(library, ["catalogue"])
            self.assertEqual(status, 0, errors)
            return [line for line in log if line.startswith(("catalogue ", "export"))]

        shipped = catalogue(os.path.join(unpack(NAME), "gifstage.u32"))
        self.assertGreaterEqual(len([line for line in shipped if line.startswith("catalogue ")]), 4)
        self.assertEqual(shipped, catalogue(os.path.join(WIN32_DIR, "gifstage.u32")))

    def test_the_unpacked_plugin_loads_and_animates_in_the_standin_host(self):
        folder = unpack(NAME)
        gif = os.path.join(SCRATCH, "three-colours.gif")
        with open(gif, "wb") as f:
            f.write(three_colour_gif())
        commands = ["catalogue", "display", wine_path(gif), "0", "0", "1", "attach"]
        shots = []
        # Fifteen looks over 1.5 s: seven ticks or so, even on a busy machine.
        for i in range(15):
            shots.append(os.path.join(SCRATCH, "shot-%02d.bmp" % i))
            commands += ["wait", "100", "capture", wine_path(shots[-1]), "0", "0", "8", "8"]
        status, log, errors = standin(os.path.join(folder, "gifstage.u32"), commands)
        self.assertEqual(status, 0, "\n".join(log) + errors)
        for name in ("DisplayAnimatedGif", "EraseAnimatedGif", "AnimatedGifExists", "ObjNotifications"):
            self.assertTrue(any(line.startswith("export ") and line.endswith(" " + name) for line in log), name)
        self.assertIn("< DisplayAnimatedGif 1", log, "\n".join(log))
        colours = {bmp_pixel(shot, 4, 4) for shot in shots}
        self.assertEqual(colours, {(255, 0, 0), (0, 255, 0), (0, 0, 255)})


if __name__ == "__main__":
    unittest.main(verbosity=2)
