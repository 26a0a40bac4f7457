<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Game Statistics</title>
<link rel="stylesheet" href="korvalo.css">
</head>
<body class="front">
<header class="site-head">
<span class="site-name">Game statistics</span>
</header>
<main class="content">
