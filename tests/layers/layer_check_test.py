#!/usr/bin/python3
"""The layer check on copies of the source tree, each with one deliberate fault."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "layer-check")


def run(src):
    done = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def line_count(path):
    with open(path, encoding="utf-8") as f:
        return sum(1 for _ in f)


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="layer-check-")
        self.src = os.path.join(self.tmp, "src")
        shutil.copytree(os.path.join(ROOT, "src"), self.src)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def append(self, rel, text):
        path = os.path.join(self.src, rel)
        with open(path, "a", encoding="utf-8") as f:
            f.write(text + "\n")
        return path, line_count(path)

    def test_the_tree_follows_its_layers(self):
        code, out = run(os.path.join(ROOT, "src"))
        self.assertEqual(code, 0, out)

    def test_a_faulty_include_is_named_with_file_line_and_reason(self):
        cases = [
            # (file, include added, reason expected)
            ("platform/file.cpp", '#include "app/main_window.h"', "of layer app, above its own layer platform"),
            ("dbf/memo_file.cpp", '#include "data/data_set.h"', "of layer data, above its own layer dbf"),
            ("dbf/dbf_file.cpp", '#include "dbf/index/index_file.h"', "of layer dbf/index, above its own layer dbf"),
            ("data/field.cpp", '#include "ui/db_edit.h"', "of layer ui, above its own layer data"),
            ("controls/text_control_link.cpp", '#include "members/photo.h"', "of layer members, above its own layer controls"),
            ("ui/db_edit.cpp", '#include "app/main_window.h"', "of layer app, above its own layer ui"),
            ("ui/dialogs.cpp", '#include "exports/byte_sink.h"', "of layer exports, which layer ui may not use"),
            ("ui/db_image.cpp", '#include "members/photo.h"', "of layer members, which layer ui may not use"),
            ("ui/preview_window.cpp", '#include "reports/member_card.h"', "of layer reports, which layer ui may not use"),
            ("pages/band_document.cpp", '#include "members/member_schema.h"', "of layer members, which layer pages may not use"),
            ("pages/render/page_painter.cpp", '#include "dbf/dbf_file.h"', "of layer dbf, which layer pages/render may not use"),
            ("pictures/picture_codecs.cpp", '#include "members/photo.h"', "of layer members, above its own layer pictures"),
            ("exports/byte_sink.cpp", '#include "members/member_schema.h"', "of layer members, above its own layer exports"),
            ("association/alp_file.cpp", '#include "dbf/dbf_file.h"', "of layer dbf, which layer association may not use"),
            ("members/photo_decoder.cpp", '  #  include "app/filter_window.h"', "of layer app, above its own layer members"),
            ("members/photo_decoder.cpp", '#include "members/no_such_header.h"', "which is not in the tree"),
        ]
        for rel, include, reason in cases:
            with self.subTest(file=rel, include=include):
                path = os.path.join(self.src, rel)
                with open(path, encoding="utf-8") as f:
                    original = f.read()
                _, line = self.append(rel, include)
                code, out = run(self.src)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}:{line}: includes", out)
                self.assertIn(reason, out)
                self.assertEqual(len(out.strip().splitlines()), 1, out)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)
        code, out = run(self.src)
        self.assertEqual(code, 0, out)

    def test_code_outside_its_folders_namespace_is_reported(self):
        cases = [
            # (file, text appended, fault expected or None)
            ("ui/db_edit.h", "namespace controls {\nint Stray();\n}  // namespace controls",
             "namespace controls in folder ui"),
            ("app/main_window.cpp", "namespace members {\nclass Window {};\n}", "namespace members in folder app"),
            ("exports/byte_sink.h", "namespace dataexport::detail {\nint x = 1;\n}", "namespace dataexport in folder exports"),
            ("app/main_window.h", "namespace ui {\nclass Dialogs;\n}  // namespace ui", None),
            ("ui/db_edit.h", "namespace ui {\nnamespace {\nconst char* k = \"{\";\n}\n}", None),
        ]
        for rel, text, fault in cases:
            with self.subTest(file=rel, text=text):
                path = os.path.join(self.src, rel)
                with open(path, encoding="utf-8") as f:
                    original = f.read()
                _, last = self.append(rel, text)
                code, out = run(self.src)
                if fault is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(f"{path}:{last - text.count(chr(10))}: {fault}", out)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)

    def test_a_test_may_use_its_layer_those_below_and_the_shared_helpers(self):
        tests = os.path.join(self.tmp, "tests")
        for folder in ("dbf/index", "support", "members"):
            os.makedirs(os.path.join(tests, folder))
        with open(os.path.join(tests, "support", "temp_dir.h"), "w", encoding="utf-8") as f:
            f.write("#pragma once\n")
        with open(os.path.join(tests, "members", "member_club.h"), "w", encoding="utf-8") as f:
            f.write("#pragma once\n")
        path = os.path.join(tests, "dbf", "index", "tree_test.cpp")
        with open(path, "w", encoding="utf-8") as f:
            f.write('#include "dbf/dbf_file.h"\n#include "support/temp_dir.h"\n#include "dbf/index/index_file.h"\n')
        code, out = run(self.src)
        self.assertEqual(code, 0, out)
        cases = [
            ('#include "members/member_schema.h"', 'a test of layer dbf/index includes "members/member_schema.h", a header of layer members'),
            ('#include "members/member_club.h"', 'a test of layer dbf/index includes "members/member_club.h", a test helper of layer members'),
            ('#include "dbf/dataset/dbf_dataset.h"', 'a test of layer dbf/index includes "dbf/dataset/dbf_dataset.h", a header of layer dbf/dataset'),
        ]
        for include, reason in cases:
            with self.subTest(include=include):
                with open(path, encoding="utf-8") as f:
                    original = f.read()
                with open(path, "a", encoding="utf-8") as f:
                    f.write(include + "\n")
                code, out = run(self.src)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}:4: {reason}", out)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)

    def test_a_file_outside_every_layer_is_reported(self):
        os.makedirs(os.path.join(self.src, "scratch"))
        path = os.path.join(self.src, "scratch", "sheet.cpp")
        with open(path, "w", encoding="utf-8") as f:
            f.write('#include "platform/file.h"\n')
        code, out = run(self.src)
        self.assertEqual(code, 1, out)
        self.assertIn(f"{path}:1: belongs to no layer", out)

    def test_a_missing_tree_is_an_error_not_a_pass(self):
        code, out = run(os.path.join(self.tmp, "nothing"))
        self.assertEqual(code, 2, out)
        self.assertIn("is not a folder", out)


if __name__ == "__main__":
    unittest.main()
