#!/usr/bin/python3
"""The libraries the preview and the renderer link, read from CMake's own link graph: neither may
reach the table engine or the member model, so a document that knows no member can be shown.

    link_graph_test.py CMAKE SOURCE_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE, SOURCE = sys.argv[1], sys.argv[2]
NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def link_graph():
    """{library: set of the libraries it links directly}, from a fresh configure of the tree."""
    tmp = tempfile.mkdtemp(prefix="link-graph-")
    try:
        dot = os.path.join(tmp, "graph.dot")
        done = subprocess.run([CMAKE, "-S", SOURCE, "-B", os.path.join(tmp, "build"), "-G", "Ninja",
                               "-DTATAMIX_BUILD_TESTS=OFF", "-DTATAMIX_BUILD_BENCH=OFF",
                               f"--graphviz={dot}"], capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(done.stdout + done.stderr)
        names, edges = {}, {}
        with open(dot, encoding="utf-8") as f:
            for line in f:
                if m := NODE.match(line):
                    names[m.group(1)] = m.group(2)
                elif m := EDGE.match(line):
                    edges.setdefault(m.group(1), set()).add(m.group(2))
        return {names[a]: {names[b] for b in bs} for a, bs in edges.items()} | \
               {n: set() for n in names.values() if n not in {names[a] for a in edges}}
    finally:
        shutil.rmtree(tmp)


def reach(graph, start):
    seen, todo = set(), [start]
    while todo:
        for lower in graph.get(todo.pop(), ()):
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


class LinkGraphTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.graph = link_graph()

    def test_the_preview_and_the_renderer_link_no_table_engine_and_no_member(self):
        for library in ("tatamix_ui", "tatamix_page_render", "tatamix_pages"):
            with self.subTest(library=library):
                self.assertIn(library, self.graph)
                linked = reach(self.graph, library)
                self.assertIn("tatamix_platform", linked)  # the graph is read, not empty
                banned = sorted(n for n in linked if n == "tatamix_members" or n.startswith("tatamix_dbf")
                                or n.startswith("tatamix_report"))
                self.assertEqual(banned, [], f"{library} links {banned}")

    def test_the_reports_still_reach_the_members(self):
        # Guards the reading itself: a graph parsed wrongly would pass the test above.
        self.assertIn("tatamix_members", reach(self.graph, "tatamix_reports"))
        self.assertIn("tatamix_dbf", reach(self.graph, "tatamix_reports"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
