<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Choose a game</title>
<link rel="stylesheet" href="korvalo.css">
</head>
<body class="chooser">
<form class="chooser-form">
<select aria-label="Choose a game" onchange="if (this.value !== 'nothing') { var f = parent.frames['maps']; if (f) f.location.href = this.value; }">
