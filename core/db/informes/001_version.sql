-- Templates database: schema version. The template tables come with the merge engine.
CREATE TABLE VERSION_ESQUEMA (
  VERSION INTEGER NOT NULL PRIMARY KEY,
  SCRIPT VARCHAR(100),
  APLICADO DATE
);
