#!/usr/bin/env python3
"""Writes history-v1.sqlite: a history file as the first version of its schema made it
(the entries alone, PRAGMA user_version 1), for the migration test."""
import os
import sqlite3
import sys

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "history-v1.sqlite")
if os.path.exists(out):
    os.remove(out)
db = sqlite3.connect(out)
db.executescript("""
CREATE TABLE entries(
 id INTEGER PRIMARY KEY,
 time INTEGER NOT NULL,
 source_code TEXT NOT NULL,
 target_code TEXT NOT NULL,
 source_text TEXT NOT NULL,
 result TEXT NOT NULL,
 engine TEXT NOT NULL);
CREATE INDEX entries_time ON entries(time);
PRAGMA user_version=1;
""")
rows = [
    # 2024-03-01 08:00:00 UTC and on, a minute apart
    (1, 1709280000000, "en", "zh-CN", "The library opens at nine", "图书馆九点开门", "apertium"),
    (2, 1709280060000, "zh-CN", "en", "我们明天去图书馆学习", "We will study at the library tomorrow", "api.example.org"),
    (5, 1709280120000, "zh-CN", "zh-TW", "图书馆", "圖書館", "opencc"),
]
db.executemany("INSERT INTO entries VALUES(?, ?, ?, ?, ?, ?, ?)", rows)
db.commit()
db.execute("VACUUM")
db.close()
sys.exit(0)
