<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Player Debrief</title>
<link rel="stylesheet" href="korvalo.css">
</head>
<body class="page">
<header class="site-head">
<a class="site-name" href="indmain.html" target="_top">Game statistics</a>
<span class="page-kind">Player debrief</span>
</header>
<main class="content">
