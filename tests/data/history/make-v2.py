#!/usr/bin/env python3
"""Writes history-v2.sqlite: a history file as the second version of its schema made it
(the reading, the word book's star and a full-text index of trigrams; PRAGMA user_version
2), for the migration test."""
import os
import sqlite3

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "history-v2.sqlite")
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
 engine TEXT NOT NULL,
 reading TEXT NOT NULL DEFAULT '',
 starred INTEGER NOT NULL DEFAULT 0);
CREATE INDEX entries_starred ON entries(starred);
CREATE VIRTUAL TABLE entries_fts USING fts5(
 source_text, result, reading, content='entries', content_rowid='id', tokenize='trigram');
CREATE TRIGGER entries_insert AFTER INSERT ON entries BEGIN
 INSERT INTO entries_fts(rowid, source_text, result, reading)
 VALUES(new.id, new.source_text, new.result, new.reading);
 END;
CREATE TRIGGER entries_delete AFTER DELETE ON entries BEGIN
 INSERT INTO entries_fts(entries_fts, rowid, source_text, result, reading)
 VALUES('delete', old.id, old.source_text, old.result, old.reading);
 END;
CREATE TRIGGER entries_update AFTER UPDATE OF source_text, result, reading ON entries BEGIN
 INSERT INTO entries_fts(entries_fts, rowid, source_text, result, reading)
 VALUES('delete', old.id, old.source_text, old.result, old.reading);
 INSERT INTO entries_fts(rowid, source_text, result, reading)
 VALUES(new.id, new.source_text, new.result, new.reading);
 END;
PRAGMA user_version=2;
""")
rows = [
    # 2024-03-01 08:00:00 UTC and on, a minute apart
    (1, 1709280000000, "en", "zh-CN", "The library opens at nine", "图书馆九点开门", "apertium", "", 0),
    (2, 1709280060000, "zh-CN", "en", "图书馆", "library", "dictionary", "tú shū guǎn", 1),
    (3, 1709280120000, "zh-CN", "en", "女儿", "daughter", "dictionary", "nǚ ér", 0),
]
db.executemany("INSERT INTO entries VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
db.commit()
db.execute("VACUUM")
db.close()
