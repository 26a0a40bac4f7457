-- A collection of schema version 2.4: no formula tables, TypeOfScore with four fields and
-- without "Mod Total" and "Total", Maps without PatchName, Clans without ClanAbr, and a frag
-- table without Score and Time.
CREATE TABLE Games (GameID INTEGER PRIMARY KEY AUTOINCREMENT, GameName VARCHAR(50) COLLATE NOCASE);
CREATE TABLE Maps (MapID INTEGER PRIMARY KEY AUTOINCREMENT, GameID INTEGER, MapName VARCHAR(50) COLLATE NOCASE,
  PatchID SMALLINT, Team1 TEXT COLLATE NOCASE, Team2 TEXT COLLATE NOCASE, Team3 TEXT COLLATE NOCASE,
  Team4 TEXT COLLATE NOCASE);
CREATE TABLE Players (PlayerID INTEGER PRIMARY KEY AUTOINCREMENT, PlayerName VARCHAR(50) COLLATE NOCASE,
  PlayerClan INTEGER, PlayerVisible BOOLEAN);
CREATE TABLE Clans (ClanID INTEGER PRIMARY KEY AUTOINCREMENT, ClanName VARCHAR(50) COLLATE NOCASE,
  ClanAb VARCHAR(50) COLLATE NOCASE);
CREATE TABLE Weapon (WeaponName VARCHAR(50) COLLATE NOCASE, WeaponID SMALLINT);
CREATE TABLE TypeOfScore (TypeOfScore VARCHAR(50) COLLATE NOCASE, TypeOfScoreID SMALLINT, Display BOOLEAN,
  SortBy BOOLEAN);
CREATE TABLE "1" (FragListID INTEGER PRIMARY KEY AUTOINCREMENT, Killer VARCHAR(50) COLLATE NOCASE,
  Target VARCHAR(50) COLLATE NOCASE, Art SMALLINT, Weapon SMALLINT, Ping SMALLINT);

INSERT INTO kv_properties (Name, Type, Value) VALUES ('KVVersion', 7, 2.4);
INSERT INTO Games (GameName) VALUES ('Friday Night');
INSERT INTO Maps (GameID, MapName, PatchID, Team1, Team2, Team3, Team4) VALUES (1, 'dm4', 0, 'None', 'None', 'None', 'None');
INSERT INTO Players (PlayerName, PlayerClan, PlayerVisible) VALUES ('Ranger', 1, -1), ('Grunt', 0, -1);
INSERT INTO Clans (ClanName, ClanAb) VALUES ('Red Rockets', 'RR');
INSERT INTO Weapon (WeaponName, WeaponID) VALUES ('Axe', 1), ('Shotgun', 2), ('Rocket Launcher', 3);
INSERT INTO TypeOfScore (TypeOfScore, TypeOfScoreID, Display, SortBy) VALUES
  ('Kill', 1, -1, 0), ('Deaths', 2, -1, 0), ('Suicide', 3, -1, -1), ('Frags', 4, -1, 0),
  ('Efficiency', 5, -1, 0), ('Skill', 6, -1, 0), ('Rel. Frags', 7, -1, 0), ('Rank', 8, -1, 0),
  ('Time', 9, -1, 0), ('FPH', 10, -1, 0), ('Maps Played', 11, -1, 0), ('F. Capture', 12, -1, 0),
  ('F. Def.', 13, -1, 0), ('F. Return', 14, -1, 0), ('FC Def.', 15, -1, 0), ('Assist', 16, -1, 0),
  ('FC Frag', 17, -1, 0), ('OPFC', 18, -1, 0), ('Armor', 19, -1, 0), ('Health', 20, 0, 0);
INSERT INTO "1" (Killer, Target, Art, Weapon) VALUES ('1', '2', 1, 3), ('2', '2', 2, 3);
