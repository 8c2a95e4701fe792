#!/usr/bin/env python3
"""Gives each heading of an HTML page (stdin to stdout) the id that GitHub
gives it, so that the Markdown's links to its own sections (#showing-any-gif)
work in the page as they do on GitHub: the heading's text in lower case,
without punctuation, spaces as hyphens, a repeated one numbered."""
import html
import re
import sys

seen = {}


def slug(inner):
    text = html.unescape(re.sub(r"<[^>]+>", "", inner)).strip().lower()
    base = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
    count = seen.get(base, 0)
    seen[base] = count + 1
    return base if count == 0 else f"{base}-{count}"


def with_id(match):
    level, inner = match.group(1), match.group(2)
    return f'<h{level} id="{slug(inner)}">{inner}</h{level}>'


sys.stdout.write(re.sub(r"<h([1-6])>(.*?)</h\1>", with_id, sys.stdin.read(), flags=re.S))
